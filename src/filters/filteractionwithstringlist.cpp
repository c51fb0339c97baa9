/*
 * Offers the parameter as one entry of mParameterList in a combo box and leaves its storage to the
 * base class. argsFromString() can lengthen the list of one instance, so an editor and the
 * instance that fills it may hold different lists; setParamWidgetValue() therefore compares texts
 * and does not rely on positions.
 */
#include "filters/filteractionwithstringlist.h"
#include "filters/paramwidget_p.h"

#include <QComboBox>

using namespace Travik;

namespace
{
const QString kComboBoxName = QStringLiteral("combobox");
}

FilterActionWithStringList::FilterActionWithStringList(const QString &name, const QString &label, QObject *parent)
    : FilterActionWithString(name, label, parent)
{
}

QWidget *FilterActionWithStringList::createParamWidget(QWidget *parent) const
{
    auto *comboBox = new QComboBox(parent);
    comboBox->setMinimumWidth(50);
    comboBox->setObjectName(kComboBoxName);
    comboBox->setEditable(false);
    comboBox->addItems(mParameterList);
    setParamWidgetValue(comboBox);
    // Connected last, because adding the items and choosing the index change the current index
    // too.
    connect(comboBox, &QComboBox::currentIndexChanged, this, &FilterAction::filterActionModified);
    return comboBox;
}

void FilterActionWithStringList::applyParamWidgetValue(QWidget *paramWidget)
{
    if (auto *comboBox = findParamEditor<QComboBox>(paramWidget, kComboBoxName)) {
        mParameter = comboBox->currentText();
    }
}

void FilterActionWithStringList::setParamWidgetValue(QWidget *paramWidget) const
{
    auto *comboBox = findParamEditor<QComboBox>(paramWidget, kComboBoxName);
    if (!comboBox) {
        return;
    }
    qsizetype index = mParameterList.indexOf(mParameter);
    if (index < 0) {
        // A parameter outside the list shows the first choice; mParameter itself changes only if
        // applyParamWidgetValue() then stores that choice.
        comboBox->setCurrentIndex(0);
        return;
    }
    // The editor may come from an instance that lacks a value this one kept
    // from its stored form: offer the value there too instead of showing nothing.
    if (index >= comboBox->count() || comboBox->itemText(index) != mParameter) {
        // With the choices A, B and a kept X, index is 2 here. A combo box holding only A and B
        // has no such row, findText() gives -1, X is added and index becomes 3 - 1 = 2.
        index = comboBox->findText(mParameter, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (index < 0) {
            comboBox->addItem(mParameter);
            index = comboBox->count() - 1;
        }
    }
    comboBox->setCurrentIndex(index);
}

void FilterActionWithStringList::clearParamWidget(QWidget *paramWidget) const
{
    if (auto *comboBox = findParamEditor<QComboBox>(paramWidget, kComboBoxName)) {
        comboBox->setCurrentIndex(0);
    }
}

void FilterActionWithStringList::argsFromString(const QString &argsStr)
{
    if (!mParameterList.contains(argsStr)) {
        mParameterList.append(argsStr);
    }
    mParameter = argsStr;
}
