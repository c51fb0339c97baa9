/*
 * Keeps the text of a sound file's path and edits it in a SoundTestWidget. The editor is filled
 * when it is built and on setParamWidgetValue(); the way back is applyParamWidgetValue(), and
 * until that call a changed editor has only reported a modification.
 */
#include "filters/filteractionwithtest.h"
#include "filters/paramwidget_p.h"
#include "filters/soundtestwidget.h"
#include "kernel/widgetaccess_p.h"

#include "zvi18n/zvlocalizedstring.h"

using namespace Travik;

namespace
{
const QString kSoundWidgetName = QStringLiteral("soundwidget");
}

FilterActionWithTest::FilterActionWithTest(const QString &name, const QString &label, QObject *parent)
    : FilterAction(name, label, parent)
{
}

FilterActionWithTest::~FilterActionWithTest() = default;

bool FilterActionWithTest::isEmpty() const
{
    return mParameter.trimmed().isEmpty();
}

QWidget *FilterActionWithTest::createParamWidget(QWidget *parent) const
{
    auto *soundWidget = new SoundTestWidget(parent);
    // Filled directly, as setParamWidgetValue() finds the editor by an object name that is not set
    // yet. The signal is connected further down, so this fill is not reported as a modification.
    soundWidget->setUrl(mParameter);
    soundWidget->setObjectName(kSoundWidgetName);
    soundWidget->setProperty(fieldRoleProperty, zvTrc("@info what a field of an action row holds", "sound file"));
    connect(soundWidget, &SoundTestWidget::textChanged, this, &FilterAction::filterActionModified);
    return soundWidget;
}

void FilterActionWithTest::applyParamWidgetValue(QWidget *paramWidget)
{
    if (auto *soundWidget = findParamEditor<SoundTestWidget>(paramWidget, kSoundWidgetName)) {
        mParameter = soundWidget->url();
    }
}

void FilterActionWithTest::setParamWidgetValue(QWidget *paramWidget) const
{
    if (auto *soundWidget = findParamEditor<SoundTestWidget>(paramWidget, kSoundWidgetName)) {
        soundWidget->setUrl(mParameter);
    }
}

void FilterActionWithTest::clearParamWidget(QWidget *paramWidget) const
{
    if (auto *soundWidget = findParamEditor<SoundTestWidget>(paramWidget, kSoundWidgetName)) {
        // Only the editor is emptied; mParameter keeps its path until applyParamWidgetValue()
        // runs.
        soundWidget->clear();
    }
}

void FilterActionWithTest::argsFromString(const QString &argsStr)
{
    // Taken without trimming or looking for the file, so argsAsString() writes back exactly what
    // was read.
    mParameter = argsStr;
}

QString FilterActionWithTest::argsAsString() const
{
    return mParameter;
}

QString FilterActionWithTest::displayString() const
{
    return labelWithQuotedArgs();
}
