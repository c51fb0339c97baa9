#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include "zvcoreaddons/zvjob.h"

#include <QPointer>
#include <QWidget>

// Shows a job's error in an error box, over the given window if any.
class ZVWIDGETS_EXPORT ZvDialogJobUiDelegate : public ZvJobUiDelegate
{
public:
    explicit ZvDialogJobUiDelegate(QWidget *window = nullptr);

    QWidget *window() const;
    void setWindow(QWidget *window);

    void showErrorMessage() override;

private:
    QPointer<QWidget> m_window;
};
