#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QColor>
#include <QComboBox>
#include <QList>

// A combo box of colours, each shown as a swatch with its name. A colour that
// is not in the list is added in front when it is set. (Choosing a colour of
// one's own through a colour dialog is not offered.)
class ZVWIDGETS_EXPORT ZvColorCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit ZvColorCombo(QWidget *parent = nullptr);
    ~ZvColorCombo() override;

    QColor color() const;
    void setColor(const QColor &color);
    QList<QColor> colors() const;

Q_SIGNALS:
    // The user picked a colour.
    void activated(const QColor &color);
    void highlighted(const QColor &color);

private:
    void addColor(const QColor &color, int index);
};
