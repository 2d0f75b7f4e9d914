/*
 * Turns SVG resources into pixmaps and icons by name. A name is folded and looked up in an index
 * of the resource folder, the path found is rendered once per size, screen ratio and tint, and
 * later calls get the cached pixmap.
 */
#include "ui/Icons.h"

#include "i18n/Dictionary.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace Icons {

namespace {

const QHash<QString, QString> &resourceIndex()
{
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> result;
        const QDir dir(QStringLiteral(":/icons"));
        // The four characters cut off are ".svg", so the key is the bare name, folded the same way
        // as the lookups fold theirs.
        for (const QString &file : dir.entryList({QStringLiteral("*.svg")}, QDir::Files))
            result.insert(foldAsciiCase(QStringView(file).chopped(4)), dir.filePath(file));
        return result;
    }();
    return index;
}

QString resourcePath(const QString &name)
{
    const QHash<QString, QString> &index = resourceIndex();
    const auto it = index.constFind(foldAsciiCase(name));
    return it != index.cend() ? *it : index.value(QStringLiteral("i_default"));
}

} // namespace

bool exists(const QString &name)
{
    return resourceIndex().contains(foldAsciiCase(name));
}

QPixmap pixmap(const QString &name, int size, const QColor &tint)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const QString path = resourcePath(name);
    // Keyed by path, not by name, so names that fall back to the default icon share its pixmap.
    const QString key = path + u'@' + QString::number(size) + u'/' + QString::number(ratio) + u'/' +
                        (tint.isValid() ? tint.name(QColor::HexArgb) : QString());
    static QHash<QString, QPixmap> cache;
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;

    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer(path).render(&painter);
        if (tint.isValid()) {
            // Keeps the glyph's alpha and replaces its colour with the tint.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(pixmap.rect(), tint);
        }
    }
    // Set only after painting: size 24 at ratio 1.5 is drawn over all 36 pixels, then shown as 24.
    pixmap.setDevicePixelRatio(ratio);
    cache.insert(key, pixmap);
    return pixmap;
}

QIcon icon(const QString &name, int size, const QColor &tint)
{
    return QIcon(pixmap(name, size, tint));
}

} // namespace Icons
