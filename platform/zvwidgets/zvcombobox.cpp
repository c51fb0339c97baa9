#include "zvwidgets/zvcombobox.h"

ZvComboBox::ZvComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

ZvComboBox::ZvComboBox(bool readWrite, QWidget *parent)
    : QComboBox(parent)
{
    setEditable(readWrite);
}

ZvComboBox::~ZvComboBox() = default;
