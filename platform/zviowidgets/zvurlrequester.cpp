/*
 * Keeps the path or URL as plain text in a line edit, the one place where the value lives:
 * setUrl() writes the text and url() parses it anew on each call. The button runs openDialog(),
 * which gets the dialog from fileDialog(), lets the owner configure it, applies filters and a
 * starting place and shows it. The chosen file comes back later through the dialog's urlSelected
 * signal.
 */
#include "zviowidgets/zvurlrequester.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

ZvUrlRequester::ZvUrlRequester(QWidget *parent)
    : QWidget(parent)
    , m_lineEdit(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_button);
    m_lineEdit->setObjectName(QStringLiteral("urlrequesterlineedit"));
    m_button->setObjectName(QStringLiteral("urlrequesterbutton"));
    m_button->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
    m_button->setText(QStringLiteral("\u2026")); // shown where the icon theme lacks the icon
    m_button->setToolTip(QStringLiteral("Open file dialog"));
    setFocusProxy(m_lineEdit);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &ZvUrlRequester::textChanged);
    connect(m_button, &QToolButton::clicked, this, &ZvUrlRequester::openDialog);
}

ZvUrlRequester::ZvUrlRequester(const QUrl &url, QWidget *parent)
    : ZvUrlRequester(parent)
{
    setUrl(url);
}

ZvUrlRequester::~ZvUrlRequester() = default;

void ZvUrlRequester::setUrl(const QUrl &url)
{
    m_lineEdit->setText(url.isLocalFile() ? url.toLocalFile() : url.toDisplayString(QUrl::PreferLocalFile));
}

QUrl ZvUrlRequester::url() const
{
    const QString text = m_lineEdit->text();
    if (text.isEmpty()) {
        return {};
    }
    // Paths are caught before URL parsing. "~/a.txt" loses its first character and becomes the
    // home path followed by "/a.txt".
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('~'))) {
        return QUrl::fromLocalFile(text.startsWith(QLatin1Char('~')) ? QDir::homePath() + text.mid(1) : text);
    }
    const QUrl url(text, QUrl::TolerantMode);
    // Text without a scheme, such as "notes.txt", is taken as a relative local path.
    if (url.scheme().isEmpty()) {
        return QUrl::fromLocalFile(text);
    }
    return url;
}

QString ZvUrlRequester::text() const
{
    return m_lineEdit->text();
}

void ZvUrlRequester::setText(const QString &text)
{
    m_lineEdit->setText(text);
}

void ZvUrlRequester::clear()
{
    m_lineEdit->clear();
}

QLineEdit *ZvUrlRequester::lineEdit() const
{
    return m_lineEdit;
}

QToolButton *ZvUrlRequester::button() const
{
    return m_button;
}

QFileDialog *ZvUrlRequester::fileDialog() const
{
    if (!m_dialog) {
        // The requester is the dialog's parent and so deletes it; the casts are needed because
        // this const method creates it lazily.
        m_dialog = new QFileDialog(const_cast<ZvUrlRequester *>(this));
        m_dialog->setFileMode(QFileDialog::ExistingFile);
        m_dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        auto *self = const_cast<ZvUrlRequester *>(this);
        connect(m_dialog, &QFileDialog::urlSelected, self, [self](const QUrl &chosen) {
            // The text is replaced first, so textChanged() comes before urlSelected() and a
            // receiver that reads url() already gets the new file.
            self->setUrl(chosen);
            Q_EMIT self->urlSelected(self->url());
        });
    }
    return m_dialog;
}

void ZvUrlRequester::setMimeTypeFilters(const QStringList &mimeTypes)
{
    m_mimeTypeFilters = mimeTypes;
    // Without a dialog the filters are only remembered; openDialog() applies them before showing
    // it.
    if (m_dialog) {
        m_dialog->setMimeTypeFilters(mimeTypes);
    }
}

QStringList ZvUrlRequester::mimeTypeFilters() const
{
    return m_mimeTypeFilters;
}

void ZvUrlRequester::setNameFilter(const QString &filter)
{
    m_nameFilter = filter;
    if (m_dialog) {
        m_dialog->setNameFilter(filter);
    }
}

void ZvUrlRequester::setStartDir(const QUrl &startDir)
{
    m_startDir = startDir;
}

QUrl ZvUrlRequester::startDir() const
{
    return m_startDir;
}

void ZvUrlRequester::openDialog()
{
    QFileDialog *dialog = fileDialog();
    // The dialog exists by now, so a directly connected owner can reach it through fileDialog()
    // while handling the signal.
    Q_EMIT openFileDialog(this);
    // What the owner set in its reaction counts: the filters may have been
    // given through the requester or straight to the dialog.
    if (!m_mimeTypeFilters.isEmpty()) {
        // MIME type filters win over a name filter when both are set.
        dialog->setMimeTypeFilters(m_mimeTypeFilters);
    } else if (!m_nameFilter.isEmpty()) {
        dialog->setNameFilter(m_nameFilter);
    }
    const QUrl current = url();
    // A local file in the text decides where the dialog starts; the start folder counts only
    // without one.
    if (current.isLocalFile() && !current.toLocalFile().isEmpty()) {
        dialog->selectUrl(current);
    } else if (m_startDir.isValid()) {
        // A bare path names a local folder.
        dialog->setDirectoryUrl(m_startDir.scheme().isEmpty() ? QUrl::fromLocalFile(m_startDir.path()) : m_startDir);
    }
    dialog->open();
}
