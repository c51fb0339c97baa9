/*
 * Fills a combo box with a fixed set of colours and gives them back as QColor. Each entry carries
 * its colour as item data, which the getters, setColor and both signals read; the text shown is
 * only a label.
 */
#include "zvwidgets/zvcolorcombo.h"

#include <QPainter>
#include <QPixmap>

namespace
{
const QRgb standardColors[] = {0xffffff, 0xc0c0c0, 0x808080, 0x000000, 0xff0000, 0x800000, 0xffff00, 0x808000, 0x00ff00,
                               0x008000, 0x00ffff, 0x008080, 0x0000ff, 0x000080, 0xff00ff, 0x800080, 0xffa500, 0xa52a2a};

QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // A one-pixel outline from 0 to 15 runs along the edge of the 16-pixel square, so white stays
    // visible on a white list.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}
}

ZvColorCombo::ZvColorCombo(QWidget *parent)
    : QComboBox(parent)
{
    for (const QRgb rgb : standardColors) {
        // fromRgb ignores the alpha bits, so the table's values come out opaque. Inserting at
        // count() appends.
        addColor(QColor::fromRgb(rgb), count());
    }
    connect(this, &QComboBox::activated, this, [this](int index) {
        Q_EMIT activated(itemData(index).value<QColor>());
    });
    connect(this, &QComboBox::highlighted, this, [this](int index) {
        Q_EMIT highlighted(itemData(index).value<QColor>());
    });
}

ZvColorCombo::~ZvColorCombo() = default;

QColor ZvColorCombo::color() const
{
    return currentData().value<QColor>();
}

void ZvColorCombo::setColor(const QColor &color)
{
    if (!color.isValid()) {
        return;
    }
    for (int i = 0; i < count(); ++i) {
        // QColor equality includes alpha, so a half-transparent red does not match the opaque one
        // and gets its own entry.
        if (itemData(i).value<QColor>() == color) {
            setCurrentIndex(i);
            return;
        }
    }
    addColor(color, 0);
    setCurrentIndex(0);
}

QList<QColor> ZvColorCombo::colors() const
{
    QList<QColor> list;
    for (int i = 0; i < count(); ++i) {
        list.append(itemData(i).value<QColor>());
    }
    return list;
}

void ZvColorCombo::addColor(const QColor &color, int index)
{
    insertItem(index, swatch(color), color.name(), QVariant::fromValue(color));
}
