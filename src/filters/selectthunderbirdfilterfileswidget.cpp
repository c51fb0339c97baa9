/*
 * Lets the user pick one filter file by path, or several from the msgFilterRules.dat files found
 * in a profile. The constructor fills the profile combo box, whose current index drives the scan
 * that fills the file list. The radio buttons decide which half is enabled and which half
 * chosenFiles reads. Each change of mode, path or selection emits enableOkButton with the new
 * state.
 */
#include "filters/selectthunderbirdfilterfileswidget.h"

#include "kernel/widgetaccess_p.h"

#include "brekko/mailerlocations.h"
#include "zvi18n/zvlocalizedstring.h"
#include "zviowidgets/zvurlrequester.h"
#include "zvwidgets/zvcombobox.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QListWidget>
#include <QRadioButton>

using namespace Travik;

// The widgets are children of the outer widget, which deletes them; the pointers here own nothing.
class TRAVIK_NO_EXPORT SelectThunderbirdFilterFilesWidget::Private
{
public:
    QString settingsPath;
    QGridLayout *gridLayout = nullptr;
    QRadioButton *selectFile = nullptr;
    ZvUrlRequester *fileUrl = nullptr;
    QRadioButton *selectFromConfig = nullptr;
    ZvComboBox *profiles = nullptr;
    QListWidget *listFiles = nullptr;
    QButtonGroup *buttonGroup = nullptr;

    // The profile's directory: a relative profile path lies below the
    // settings directory the profiles were listed from, an absolute one
    // stands for itself.
    QString profileDirectory(const QString &profilePath) const
    {
        if (QDir::isAbsolutePath(profilePath)) {
            return profilePath;
        }
        // With settingsPath "/home/u/.thunderbird", the profile path "Profiles/ab.default" gives
        // "/home/u/.thunderbird/Profiles/ab.default".
        return QDir(settingsPath).filePath(profilePath);
    }

    // Replaces the list with the filter files exactly two directories below the profile, such as
    // "Mail/Local Folders/msgFilterRules.dat". Files at another depth are not found, and hidden
    // directories are skipped because QDir::Hidden is not requested.
    void fillFileList(int index)
    {
        // The combo box reports -1 when it has no current item, and the constructor asks for index
        // 0 even when no profile was listed; both leave the list as it is.
        if (index < 0 || index >= profiles->count()) {
            return;
        }
        const QDir profile(profileDirectory(profiles->itemData(index).toString()));
        QStringList found;
        const QDir::Filters dirs = QDir::Dirs | QDir::NoDotAndDotDot;
        for (const QString &first : profile.entryList(dirs, QDir::Name)) {
            const QDir firstDir(profile.filePath(first));
            for (const QString &second : firstDir.entryList(dirs, QDir::Name)) {
                const QString candidate = profile.path() + QLatin1Char('/') + first + QLatin1Char('/') + second + QLatin1String("/msgFilterRules.dat");
                if (QFileInfo(candidate).isFile()) {
                    found.append(candidate);
                }
            }
        }
        listFiles->clear();
        // The item text is the full path, and chosenFiles returns it unchanged, so a shorter
        // display text would break the result.
        listFiles->addItems(found);
    }
};

SelectThunderbirdFilterFilesWidget::SelectThunderbirdFilterFilesWidget(const QString &settingsPath, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    // Must be set before the first profile is added, since filling the file list resolves relative
    // profile paths against it.
    d->settingsPath = settingsPath;
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("SelectThunderbirdFilterFilesWidget"));
    }
    resize(400, 300);
    d->gridLayout = new QGridLayout(this);
    d->gridLayout->setObjectName(QStringLiteral("gridLayout"));
    d->gridLayout->setContentsMargins(0, 0, 0, 0);
    d->selectFile = new QRadioButton(zvTr("Select File:"), this);
    d->selectFile->setObjectName(QStringLiteral("selectFile"));
    d->selectFile->setChecked(true);
    d->gridLayout->addWidget(d->selectFile, 0, 0);
    d->fileUrl = new ZvUrlRequester(this);
    d->fileUrl->setObjectName(QStringLiteral("fileUrl"));
    d->gridLayout->addWidget(d->fileUrl, 0, 1);
    d->selectFromConfig = new QRadioButton(zvTr("Select file from config:"), this);
    d->selectFromConfig->setObjectName(QStringLiteral("selectFromConfig"));
    d->gridLayout->addWidget(d->selectFromConfig, 1, 0);
    d->profiles = new ZvComboBox(this);
    d->profiles->setObjectName(QStringLiteral("profiles"));
    d->gridLayout->addWidget(d->profiles, 1, 1);
    d->listFiles = new QListWidget(this);
    d->listFiles->setObjectName(QStringLiteral("listFiles"));
    d->gridLayout->addWidget(d->listFiles, 2, 0, 1, 2);
    // The buttons' own names leave out the colon their text ends with; each
    // choice's field says what it holds.
    d->selectFile->setAccessibleName(plainLabelText(d->selectFile->text()));
    d->selectFromConfig->setAccessibleName(plainLabelText(d->selectFromConfig->text()));
    nameField(d->fileUrl, zvTrc("@info accessible name of the filter file chosen by its path", "Filter file"));
    nameField(d->profiles, zvTrc("@info accessible name of the profile whose filter files are listed", "Profile"));
    d->listFiles->setAccessibleName(zvTrc("@info accessible name of the list of filter files of a profile", "Filter files"));
    d->buttonGroup = new QButtonGroup(this);
    d->buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    d->buttonGroup->addButton(d->selectFile);
    d->buttonGroup->addButton(d->selectFromConfig);

    // buttonClicked comes from user clicks, not from setChecked, so the constructor sets the
    // initial enabled states itself. OK is worked out anew from the half switched to: with a path
    // typed but no list item selected, going to profile mode emits false and going back emits
    // true.
    connect(d->buttonGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *button) {
        const bool profileMode = button == d->selectFromConfig;
        d->fileUrl->setEnabled(!profileMode);
        d->profiles->setEnabled(profileMode);
        d->listFiles->setEnabled(profileMode);
        Q_EMIT enableOkButton(profileMode ? !d->listFiles->selectedItems().isEmpty() : !d->fileUrl->text().isEmpty());
    });
    connect(d->profiles, &QComboBox::currentIndexChanged, this, [this](int index) {
        d->fillFileList(index);
    });
    d->listFiles->setSelectionMode(QAbstractItemView::MultiSelection);

    QString defaultProfile;
    const QMap<QString, QString> profiles = Brekko::FilterThunderbird::listProfile(defaultProfile, settingsPath);
    for (auto it = profiles.cbegin(); it != profiles.cend(); ++it) {
        const QString name = it.value() == defaultProfile ? it.key() + zvTr(" (default)") : it.key();
        // The path travels as item data, so the " (default)" suffix affects only the label and
        // fillFileList still gets the bare path.
        d->profiles->addItem(name, it.value());
    }

    d->fileUrl->setEnabled(true);
    d->profiles->setEnabled(false);
    d->listFiles->setEnabled(false);
    d->fillFileList(0);

    // No mode check is needed for user input here or in the list's handler, as only the current
    // mode's fields are enabled.
    connect(d->fileUrl, &ZvUrlRequester::textChanged, this, [this](const QString &text) {
        Q_EMIT enableOkButton(!text.isEmpty());
    });
    connect(d->listFiles, &QListWidget::itemSelectionChanged, this, [this] {
        Q_EMIT enableOkButton(!d->listFiles->selectedItems().isEmpty());
    });
}

// Defined here, where Private is complete, because unique_ptr needs the full type to delete it.
SelectThunderbirdFilterFilesWidget::~SelectThunderbirdFilterFilesWidget() = default;

QStringList SelectThunderbirdFilterFilesWidget::chosenFiles() const
{
    if (d->selectFile->isChecked()) {
        return {d->fileUrl->url().path(QUrl::FullyDecoded)};
    }
    QStringList files;
    for (const QListWidgetItem *item : d->listFiles->selectedItems()) {
        files.append(item->text());
    }
    return files;
}

void SelectThunderbirdFilterFilesWidget::setStartFolder(const QUrl &url)
{
    d->fileUrl->setNameFilter(zvTr("Thunderbird File (*.dat)"));
    d->fileUrl->setStartDir(url);
}
