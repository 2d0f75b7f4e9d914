/*
 * Shows one packet three ways: a heading, a list of decoded values and a hexadecimal dump in which
 * the bytes behind each value are tinted. showPacket() and setLanguage() store what they are given
 * and then call refresh(), which decodes the stored packet afresh and refills the widgets.
 * refresh() records the byte ranges of each value in m_fields, in the order of the list rows, and
 * markFields() turns these ranges into tints. A change of selection runs markFields() alone, so
 * nothing is decoded again. The dump's text layout and the column constants must change together,
 * since the tints are placed by counting characters.
 */
#include "log/PacketView.h"

#include "i18n/Dictionary.h"
#include "protocol/PacketDecoding.h"
#include "ui/FormHelpers.h"
#include "ui/Theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int BytesPerLine = 16;
// Where a dump line's hexadecimal digits and its characters begin.
constexpr int HexColumn = 6;
// Sixteen bytes take 16 * 3 - 1 = 47 characters, as the last has no space after it, and two spaces
// follow: 6 + 47 + 2 = 55.
constexpr int TextColumn = HexColumn + BytesPerLine * 3 - 1 + 2;

// Offset, sixteen bytes in hexadecimal and the same as characters, per line.
QString hexDump(QByteArrayView bytes)
{
    QStringList lines;
    for (qsizetype at = 0; at < bytes.size(); at += BytesPerLine) {
        // The last line may be short: of 20 bytes, the second line holds 4.
        const QByteArrayView line =
            bytes.sliced(at, qMin<qsizetype>(BytesPerLine, bytes.size() - at));
        // Control characters, line breaks among them, and bytes from 0x7F up become dots, so each
        // byte keeps one column and each dump line stays one text block, which markFields() counts
        // on.
        QString printable;
        for (const char byte : line)
            printable += byte >= 0x20 && byte < 0x7F ? QChar::fromLatin1(byte) : u'.';
        // The negative field width pads a short line's digits on the right to 47 characters, so
        // its characters still begin at TextColumn. The characters are put in last, so a percent
        // sign among them is not taken for a placeholder.
        lines.append(QStringLiteral("%1  %2  %3") // HexColumn and TextColumn follow this layout
                         .arg(at, 4, 16, QChar(u'0'))
                         .arg(QString::fromLatin1(line.toByteArray().toHex(' ').toUpper()),
                              -(BytesPerLine * 3 - 1))
                         .arg(printable));
    }
    return lines.join(u'\n');
}

} // namespace

PacketView::PacketView(QWidget *parent)
    : QWidget(parent)
    , m_heading(new QLabel(this))
    , m_values(new QTreeWidget(this))
    , m_bytes(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("PacketView"));
    // The heading includes texts that come out of decoding the packet; as plain text, markup in
    // them is shown and not interpreted.
    m_heading->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 4, 4);
    m_heading->setObjectName(QStringLiteral("PacketHeading"));
    m_heading->setWordWrap(true);
    m_values->setObjectName(QStringLiteral("PacketValues"));
    m_values->setColumnCount(3);
    m_values->setRootIsDecorated(false);
    m_values->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_values->header()->setStretchLastSection(true);
    connect(m_values, &QTreeWidget::itemSelectionChanged, this, &PacketView::markFields);
    m_bytes->setObjectName(QStringLiteral("PacketBytes"));
    m_bytes->setReadOnly(true);
    m_bytes->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_bytes->setFont(
        QFont(QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Courier New")}));
    layout->addWidget(m_heading);
    layout->addWidget(m_values, 3);
    layout->addWidget(m_bytes, 2);
    // Comes last because it fills the header and runs refresh(), which uses all three widgets.
    setLanguage(0);
}

void PacketView::showPacket(ProtocolVersion version, QByteArrayView bytes)
{
    m_version = version;
    // Keeps its own copy, since the view does not own the bytes and a later change of language
    // decodes them again.
    m_packet = bytes.toByteArray();
    refresh();
}

void PacketView::setLanguage(int language)
{
    m_language = language;
    m_values->setHeaderLabels({translate(language, QStringLiteral("PacketIdent")),
                               translate(language, QStringLiteral("PacketCaption")),
                               translate(language, QStringLiteral("PacketValue"))});
    refresh();
}

void PacketView::refresh()
{
    // Emptied before the rows: clearing the list can change the selection and so run markFields(),
    // which must not find a field whose row is gone.
    m_fields.clear();
    m_values->clear();
    m_bytes->setPlainText(hexDump(m_packet));
    const bool decodable = m_version >= Generation1 && m_version <= Generation3;
    if (!decodable) {
        // An empty packet leaves the heading blank; one with bytes but no decodable version says
        // so and still has its dump.
        m_heading->setText(m_packet.isEmpty()
                               ? QString()
                               : translate(m_language, QStringLiteral("PacketUndecoded")));
        return;
    }
    const DecodedPacket packet = PacketDecoding::decode(m_version, m_packet, m_language);
    QStringList heading{translate(m_language, QStringLiteral("StateGeneration"))
                            .arg(int(m_version) - int(Generation1) + 1)};
    if (!packet.type.isEmpty())
        heading.append(translate(m_language, QStringLiteral("PacketType")).arg(packet.type));
    if (!packet.recognised)
        heading.append(translate(m_language, QStringLiteral("PacketNotRecognised")));
    heading.append(packet.hints);
    m_heading->setText(heading.join(QStringLiteral(" · ")));

    const QColor background = palette().color(QPalette::Base);
    for (const DecodedPacket::Value &value : packet.values) {
        // A caption equal to the identifier adds nothing, so its column stays blank.
        const QString caption = translate(m_language, value.ident);
        auto *row = new QTreeWidgetItem(
            m_values, {value.ident, caption == value.ident ? QString() : caption, value.text});
        // Colour 0 stands for no colour of its own, and the row keeps the list's.
        if (value.color != 0)
            row->setForeground(2, Theme::legible(QColor(value.color), background));
        if (!value.alternate.isEmpty())
            row->setToolTip(2, Form::plainToolTip(value.alternate));
        // One entry per row, even when the value has no bytes, so that an index into m_fields is
        // also a row number.
        m_fields.append(value.bytes);
    }
    m_values->resizeColumnToContents(0);
    m_values->resizeColumnToContents(1);
    // Adding rows does not change the selection, so the first marking has to be asked for here.
    markFields();
}

void PacketView::markFields()
{
    // The hexadecimal digits and the character of each byte, as the dump lays them out.
    const auto places = [](qint64 position) {
        const int column = int(position % BytesPerLine);
        return std::array{std::pair(HexColumn + column * 3, 2), std::pair(TextColumn + column, 1)};
    };
    QList<QTextEdit::ExtraSelection> marks;
    QColor tint = palette().color(QPalette::Highlight);
    for (qsizetype row = 0; row < m_fields.size(); ++row) {
        // Neighbouring fields in two shades; the chosen ones stand out.
        tint.setAlpha(m_values->topLevelItem(int(row))->isSelected() ? 170 : row % 2 ? 45 : 90);
        for (const TrafficBuffer::Read &read : m_fields[row]) {
            // Positions count from the start of the packet; a range reaching past its end is cut
            // there, so no mark falls outside the dump.
            const qint64 end = qMin<qint64>(read.position + read.size, m_packet.size());
            for (qint64 position = read.position; position < end; ++position) {
                const QTextBlock line =
                    m_bytes->document()->findBlockByNumber(int(position / BytesPerLine));
                for (const auto &[column, width] : places(position)) {
                    QTextEdit::ExtraSelection mark;
                    mark.cursor = QTextCursor(line);
                    // Cursor positions count through the whole document, hence the block's start
                    // is added; the second move keeps the anchor and so selects the characters.
                    mark.cursor.setPosition(line.position() + column);
                    mark.cursor.setPosition(line.position() + column + width,
                                            QTextCursor::KeepAnchor);
                    mark.format.setBackground(tint);
                    marks.append(mark);
                }
            }
        }
    }
    // Replaces the whole earlier set, so marks of a former selection need no removal.
    m_bytes->setExtraSelections(marks);
}

QStringList PacketView::rows() const
{
    QStringList rows;
    for (int i = 0; i < m_values->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_values->topLevelItem(i);
        // A blank caption leaves two tabs side by side, so the value stays in the third column.
        rows.append(row->text(0) + u'\t' + row->text(1) + u'\t' + row->text(2));
    }
    return rows;
}

QString PacketView::heading() const
{
    return m_heading->text();
}
