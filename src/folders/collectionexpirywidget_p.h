#pragma once

#include <QSpinBox>

// A number of days, 0 shown as "Never"; the unit follows the number.
class DaysSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit DaysSpinBox(QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;

private:
    void updateUnit(int value);
};
