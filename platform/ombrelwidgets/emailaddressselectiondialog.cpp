/*
 * Lets the user pick contact addresses from a table and returns them as name and address pairs.
 * The widget fills its model from the store once, in its constructor, and reads the selection back
 * from the same model's rows; the dialog adds the buttons and forwards to the widget. Running the
 * dialog first consults a handler shared by the whole process, and enters the modal loop only when
 * that handler is empty.
 */
#include "ombrelwidgets/emailaddressselectiondialog.h"

#include "ombrel/store.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zvmime/types.h"

#include <QGlobalStatic>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace
{
// Created on first use and holding an empty function until setExecHandler() stores one.
Q_GLOBAL_STATIC(Ombrel::EmailAddressSelectionDialog::ExecHandler, s_execHandler)
}

namespace Ombrel
{
EmailAddressSelection::EmailAddressSelection(const QString &name, const QString &email)
    : m_name(name)
    , m_email(email)
{
}

QString EmailAddressSelection::name() const
{
    return m_name;
}

QString EmailAddressSelection::email() const
{
    return m_email;
}

QString EmailAddressSelection::quotedEmail() const
{
    return ZvMime::Types::Mailbox(m_name, m_email.toUtf8()).prettyAddress();
}

bool EmailAddressSelection::isValid() const
{
    // Looks at the address alone, and only for being non-empty: its syntax is not checked, and a
    // missing name is fine.
    return !m_email.isEmpty();
}

EmailAddressSelectionWidget::EmailAddressSelectionWidget(QWidget *parent)
    : QWidget(parent)
    , m_view(new QTreeView(this))
    , m_model(new QStandardItemModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_view);
    m_model->setHorizontalHeaderLabels({zvTrc("@title:column", "Name"), zvTrc("@title:column", "Email")});
    for (const ZvContacts::Addressee &contact : Store::instance()->contacts()) {
        // A contact with two addresses gives two rows with the same name; one without addresses
        // gives none.
        for (const QString &email : contact.emails()) {
            m_model->appendRow({new QStandardItem(contact.realName()), new QStandardItem(email)});
        }
    }
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->header()->setStretchLastSection(true);
}

EmailAddressSelectionWidget::~EmailAddressSelectionWidget() = default;

QTreeView *EmailAddressSelectionWidget::view() const
{
    return m_view;
}

QList<EmailAddressSelection> EmailAddressSelectionWidget::selectedAddresses() const
{
    QList<EmailAddressSelection> selected;
    // Walks the model from the top, so the result follows row order and not the order of clicking.
    // Column 0 is the name and column 1 the address, as the constructor filled them.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_view->selectionModel()->isRowSelected(row, QModelIndex())) {
            selected.append(EmailAddressSelection(m_model->item(row, 0)->text(), m_model->item(row, 1)->text()));
        }
    }
    return selected;
}

EmailAddressSelectionDialog::EmailAddressSelectionDialog(QWidget *parent)
    : QDialog(parent)
    , m_widget(new EmailAddressSelectionWidget(this))
{
    setWindowTitle(zvTrc("@title:window", "Select Addresses"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_widget);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

EmailAddressSelectionDialog::~EmailAddressSelectionDialog() = default;

EmailAddressSelectionWidget *EmailAddressSelectionDialog::view() const
{
    return m_widget;
}

QList<EmailAddressSelection> EmailAddressSelectionDialog::selectedAddresses() const
{
    return m_widget->selectedAddresses();
}

int EmailAddressSelectionDialog::exec()
{
    if (const ExecHandler &handler = *s_execHandler) {
        const int result = handler(this);
        // The handler may return without closing the dialog through accept() or reject(), so the
        // code is stored here to make result() agree with the returned value.
        setResult(result);
        return result;
    }
    return QDialog::exec();
}

EmailAddressSelectionDialog::ExecHandler EmailAddressSelectionDialog::setExecHandler(ExecHandler handler)
{
    // Handing back the old handler lets a caller put it back when done.
    return std::exchange(*s_execHandler, std::move(handler));
}
}
