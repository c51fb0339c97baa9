#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QLineEdit>

// A line edit that can keep the Return key to itself, so that pressing it in
// the edit does not trigger the default button of the dialog around it.
// returnKeyPressed() is emitted either way.
class ZVWIDGETS_EXPORT ZvLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZvLineEdit(QWidget *parent = nullptr);
    explicit ZvLineEdit(const QString &text, QWidget *parent = nullptr);
    ~ZvLineEdit() override;

    void setTrapReturnKey(bool trap);
    bool trapReturnKey() const;

Q_SIGNALS:
    void returnKeyPressed(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_trapReturnKey = false;
};
