/*
 * Draws one device as a small square tile and reports what the mouse does over it. The outer
 * widget paints nothing but the frame colour, while an inner face covers its middle, paints the
 * three lines of text and passes mouse events on as the tile's signals. Changes of the device
 * arrive in follow(), which remembers the last ID and type told, rebuilds the tooltip and repaints
 * both widgets. Painting the face has a side effect: while no ID can be shown, it asks for the
 * device's type again at intervals.
 */
#include "shell/DeviceTile.h"

#include "core/Colors.h"
#include "i18n/Dictionary.h"
#include "link/Device.h"
#include "ui/FormHelpers.h"
#include "ui/Theme.h"

#include <QHash>
#include <QPainter>

namespace {
// Seconds between type-information requests made by a tile still waiting for its device's ID.
constexpr double TypeInfoRetryDays = 120.0 / 86400.0;
} // namespace

// The inside of the tile: the texts, and the mouse.
class DeviceTile::Face : public QWidget
{
public:
    Face(DeviceTile &tile, Device &device)
        : QWidget(&tile)
        , m_tile(tile)
        , m_device(device)
    {
        setObjectName(QStringLiteral("DeviceTile"));
        // The tile is 76 pixels wide and high, so 2 + 72 + 2 leaves a 2-pixel border of it visible
        // around the face.
        setGeometry(2, 2, 72, 72);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override;
    // The press itself counts as the click, whichever button it is; no release is awaited.
    void mousePressEvent(QMouseEvent *) override { Q_EMIT m_tile.clicked(); }
    void enterEvent(QEnterEvent *) override { Q_EMIT m_tile.entered(); }
    void leaveEvent(QEvent *) override { Q_EMIT m_tile.left(); }

private:
    DeviceTile &m_tile;
    Device &m_device;
};

void DeviceTile::Face::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::current().background);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Centres a line on x = 36, half the face's 72 pixels: a text 40 pixels wide starts at 16.
    // `top` is the line's upper edge, and the ascent is added because drawText expects the
    // baseline. The metrics come from the painter at the time of the call, so its font has to be
    // set first.
    const auto centred = [&painter](const QString &text, int top) {
        const QFontMetrics metrics = painter.fontMetrics();
        painter.drawText(36 - metrics.horizontalAdvance(text) / 2, top + metrics.ascent(), text);
    };

    QFont font = this->font();
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(Theme::legible(QColor(128, 128, 128), m_tile.palette().color(QPalette::Window)));
    // "ttyACM0" or "pts/3": the device node without the "/dev/" every node shares.
    QString port = m_device.portName();
    if (port.startsWith(QStringLiteral("/dev/")))
        port.remove(0, 5);
    centred(port, 5);

    QString id = m_tile.shownId();
    if (id.isEmpty()) {
        id = QStringLiteral("------");
        // Ask again for the type while the device stays unnamed; not from inside painting.
        if (timestampNow() - m_device.typeAskedAt() > TypeInfoRetryDays) {
            // Stamped before the request goes out, so that repaints within the next 120 seconds do
            // not queue another one.
            m_device.setTypeAskedAt(timestampNow());
            // With the tile as context object, the queued call is dropped if the tile is destroyed
            // before it runs.
            QMetaObject::invokeMethod(
                &m_tile, [this] { Q_EMIT m_tile.typeInfoWanted(); }, Qt::QueuedConnection);
        }
    }
    font.setPointSize(idFontSize(id));
    painter.setFont(font);
    painter.setPen(Theme::legible(QColor(ElementGreen), m_tile.palette().color(QPalette::Window)));
    // Half the font's height is taken off 34, so the ID keeps the same vertical middle at each of
    // its font sizes.
    centred(id, 34 - painter.fontMetrics().height() / 2);

    Q_EMIT m_tile.painted();

    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(Theme::current().text);
    // The paused mark takes the place of the model line, and only for the active device.
    if (m_device.isActive() && m_device.isPaused()) {
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Theme::legible(Qt::red, Theme::current().background));
        centred(translate(m_tile.m_language, QStringLiteral("TilePaused")), 52);
    } else {
        // The type falls back to the last one the device told, and the bottom line falls back from
        // the type to the protocol generation. With neither known, an empty text is drawn.
        const QString type = m_device.type().isEmpty() ? m_tile.m_knownType : m_device.type();
        const QString generation =
            m_tile.m_generation > 0
                ? translate(m_tile.m_language, QStringLiteral("StateGeneration"))
                      .arg(m_tile.m_generation)
                : QString();
        centred(type.isEmpty() ? generation : modelLabel(type), 52);
    }
}

DeviceTile::DeviceTile(Device &device, QWidget *parent)
    : QWidget(parent)
    , m_device(device)
{
    setObjectName(QStringLiteral("DeviceFrame"));
    setFixedSize(76, 76);
    // Has to exist before follow() runs, since that sets its tooltip. As a child of the tile it is
    // deleted with it.
    m_face = new Face(*this, device);
    connect(&device, &Device::changed, this, &DeviceTile::follow);
    connect(&device, &Device::identityChanged, this, &DeviceTile::follow);
    follow();
}

void DeviceTile::setLanguage(int language)
{
    m_language = language;
    follow();
}

void DeviceTile::setGeneration(int generation)
{
    m_generation = generation;
    m_face->update();
}

// An active device without a name gives an empty ID even if one was known before, which the face
// draws as dashes and takes as the cue to ask again. An inactive one falls back to the remembered
// ID.
QString DeviceTile::shownId() const
{
    return m_device.name().isEmpty() && !m_device.isActive() ? m_knownId : m_device.name();
}

void DeviceTile::follow()
{
    // What a device told stays on its tile while another device is current and its identity
    // is forgotten.
    if (!m_device.name().isEmpty())
        m_knownId = m_device.name();
    if (!m_device.type().isEmpty())
        m_knownType = m_device.type();
    QString tip =
        m_device.isActive()
            ? translate(m_language, QStringLiteral("TileTip"))
                  .arg(m_device.portName(), m_device.imei(), m_device.softwareVersion(),
                       m_knownType)
            : translate(m_language, QStringLiteral("TileTipOther")).arg(m_device.portName());
    // The tile shows a hub's name as the hub sends it; the address as printed links it to the
    // one its settings show.
    if (const QString address = m_device.hubAddress(); !address.isEmpty())
        tip = translate(m_language, QStringLiteral("TileHubAddress")).arg(address) + u'\n' + tip;
    m_face->setToolTip(Form::plainToolTip(tip));
    // The frame and the face are separate widgets: the first update refreshes the state colour,
    // the second the texts.
    update();
    m_face->update();
}

// The table is built once, on the first call. "217" gives "QV Pro"; a code outside the table such
// as "300" gives "v. 300", and text that is no number is looked up as -1, which has no entry, so
// it also comes back behind "v. ".
QString DeviceTile::modelLabel(const QString &type)
{
    static const QHash<int, QString> models = {
        {1, QStringLiteral("QV Console")}, {13, QStringLiteral("QV Lite")},
        {15, QStringLiteral("QV Duo")},    {31, QStringLiteral("QV Sat")},
        {33, QStringLiteral("QV Sat+")},   {90, QStringLiteral("QV ModBus")},
        {206, QStringLiteral("QV Trek")},  {210, QStringLiteral("QV Fleet")},
        {215, QStringLiteral("QV Moto")},  {216, QStringLiteral("QV Nano")},
        {217, QStringLiteral("QV Pro")},   {218, QStringLiteral("QV Pro S")},
        {219, QStringLiteral("QV Cargo")}, {220, QStringLiteral("QV WiFi")},
        {221, QStringLiteral("QV Mini")},  {222, QStringLiteral("QV Mini+")},
        {223, QStringLiteral("QV Tag")},   {224, QStringLiteral("QV Max")},
        {225, QStringLiteral("QV Duo 2")}, {226, QStringLiteral("QV Scoot")},
        {227, QStringLiteral("QV Tag+")},  {228, QStringLiteral("QV Max 2")},
        {229, QStringLiteral("QV Agro")},  {230, QStringLiteral("QV Rail")},
        {250, QStringLiteral("BLE Hub")}};
    bool ok = false;
    const int code = type.toInt(&ok);
    return models.value(ok ? code : -1, QStringLiteral("v. ") + type);
}

// Longer IDs get smaller type to fit the face: 8 characters give 12 points, 9 or 10 give 10, and
// 11 or more give 7.
int DeviceTile::idFontSize(const QString &id)
{
    return id.size() > 10 ? 7 : id.size() > 8 ? 10 : 12;
}

// The order decides: a highlight hides the active and paused colours. An inactive tile takes its
// parent's window colour, so its frame blends into the bar; the tile therefore needs a parent
// widget.
QColor DeviceTile::frameColor() const
{
    if (m_device.isHighlighted())
        return Qt::white;
    if (m_device.isActive())
        return m_device.isPaused() ? QColor(255, 0, 0) : QColor(ElementGreen);
    return parentWidget()->palette().color(QPalette::Window);
}

void DeviceTile::paintEvent(QPaintEvent *)
{
    // Fills the whole tile; the face on top leaves just the border of this to be seen.
    QPainter(this).fillRect(rect(), frameColor());
}
