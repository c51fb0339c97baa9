#pragma once

#include "ombrelwidgets/ombrelwidgets_export.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QTreeView;
class QStandardItemModel;

namespace Ombrel
{
// One address picked in the selection widget: a contact's name and one of
// its e-mail addresses.
class OMBRELWIDGETS_EXPORT EmailAddressSelection
{
public:
    EmailAddressSelection() = default;
    EmailAddressSelection(const QString &name, const QString &email);

    QString name() const;
    QString email() const;
    // "Name <address>", the name quoted where a header needs it; the bare
    // address without name.
    QString quotedEmail() const;
    bool isValid() const;

private:
    QString m_name;
    QString m_email;
};

// Lists every e-mail address of the store's contacts (name and address
// columns, one row per address, in the store's order).
class OMBRELWIDGETS_EXPORT EmailAddressSelectionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit EmailAddressSelectionWidget(QWidget *parent = nullptr);
    ~EmailAddressSelectionWidget() override;

    QTreeView *view() const;
    // The selected rows in view order.
    QList<EmailAddressSelection> selectedAddresses() const;

private:
    QTreeView *m_view = nullptr;
    QStandardItemModel *m_model = nullptr;
};

// A dialog around the selection widget, with Ok and Cancel.
//
// exec() goes through a process-wide handler when one is set, so that tests
// can pick addresses and answer without a modal loop:
//   EmailAddressSelectionDialog::setExecHandler([](EmailAddressSelectionDialog *dialog) {
//       dialog->view()->view()->selectAll();
//       return int(QDialog::Accepted);
//   });
class OMBRELWIDGETS_EXPORT EmailAddressSelectionDialog : public QDialog
{
    Q_OBJECT
public:
    using ExecHandler = std::function<int(EmailAddressSelectionDialog *)>;

    explicit EmailAddressSelectionDialog(QWidget *parent = nullptr);
    ~EmailAddressSelectionDialog() override;

    EmailAddressSelectionWidget *view() const;
    QList<EmailAddressSelection> selectedAddresses() const;

    int exec() override;
    // Returns the previous handler; an empty one restores the modal loop.
    // Use from the GUI thread only.
    static ExecHandler setExecHandler(ExecHandler handler);

private:
    EmailAddressSelectionWidget *m_widget = nullptr;
};
}
