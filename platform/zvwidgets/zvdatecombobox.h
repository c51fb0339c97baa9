#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QComboBox>
#include <QDate>

// A combo box that holds one date (or none). Its list offers keywords such as
// "Today" and a calendar to pick a day from; typing a date is possible only
// with the EditDate option.
class ZVWIDGETS_EXPORT ZvDateComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged USER true)
public:
    enum Option {
        EditDate = 0x1,
        SelectDate = 0x2,
        DatePicker = 0x4,
        DateKeywords = 0x8,
        WarnOnInvalid = 0x10,
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit ZvDateComboBox(QWidget *parent = nullptr);
    ~ZvDateComboBox() override;

    // Invalid when no date is set.
    QDate date() const;
    // Emits dateChanged() when the date differs.
    void setDate(const QDate &date);
    Options options() const;
    void setOptions(Options options);

    // The keyword entries, each a text with the date it stands for relative to
    // today; today is asked each time, not remembered.
    static QList<std::pair<QString, QDate>> keywordDates(const QDate &today);

Q_SIGNALS:
    void dateChanged(const QDate &date);

private:
    void rebuildEntries();
    void onActivated(int index);
    void onEdited();
    void showCalendar();

    QDate m_date;
    Options m_options = Options(SelectDate | DatePicker | DateKeywords);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZvDateComboBox::Options)
