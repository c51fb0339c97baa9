/*
 * Translates folder content kinds between enum values, groupware names, translated descriptions
 * and icon names, and the incidence choices between enum values and text. The enum value is the
 * common key: it indexes the name tables, and the combo boxes list their entries in the same
 * order. Lookups from text go the other way by comparing against each kind in turn, with mail or
 * nobody as the fallback.
 */
#include "halvex/collectiontypeutil.h"

#include "zvi18n/zvlocalizedstring.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace Halvex
{
namespace
{
// Position i names the kind with value i, so "event" at 1 belongs to ContentsTypeCalendar. A new
// kind needs an entry here and in iconNames: a shorter list still compiles and leaves a null
// pointer at the end.
constexpr std::array<const char *, CollectionTypeUtil::ContentsTypeLast + 1> kolabNames = {
    "mail", "event", "contact", "note", "task", "journal", "configuration", "freebusy", "file",
};

constexpr std::array<const char *, CollectionTypeUtil::ContentsTypeLast + 1> iconNames = {
    "mail-folder-inbox", "view-calendar", "view-pim-contacts", "view-pim-notes", "view-pim-tasks",
    "view-pim-journal", "configure", "view-calendar-agenda", "folder",
};

// The enum parameters can carry any int that was cast to them, so both table lookups check the
// bounds first.
bool inRange(int type)
{
    return type >= 0 && type <= CollectionTypeUtil::ContentsTypeLast;
}
}

QByteArray CollectionTypeUtil::kolabFolderType()
{
    return "/vendor/groupware/folder-type"_ba;
}

QByteArray CollectionTypeUtil::kolabIncidencesFor()
{
    return "/vendor/groupware/incidences-for"_ba;
}

QByteArray CollectionTypeUtil::kolabSharedSeen()
{
    return "/vendor/groupware/shared-seen"_ba;
}

QByteArray CollectionTypeUtil::kolabNameFromType(FolderContentsType type)
{
    return inRange(type) ? QByteArray(kolabNames[type]) : QByteArray();
}

CollectionTypeUtil::FolderContentsType CollectionTypeUtil::typeFromKolabName(const QByteArray &name)
{
    // Drops the sub-type: "event.default" splits into "event" and "default", and "event" matches
    // at i = 1. An empty name still splits into one empty element, so constFirst() has something
    // to return.
    const QByteArray base = name.split('.').constFirst();
    for (int i = 0; i <= ContentsTypeLast; ++i) {
        if (base == kolabNames[i]) {
            return FolderContentsType(i);
        }
    }
    return ContentsTypeMail;
}

QString CollectionTypeUtil::typeNameFromKolabType(const QByteArray &name)
{
    return folderContentDescription(typeFromKolabName(name));
}

CollectionTypeUtil::FolderContentsType CollectionTypeUtil::contentsTypeFromString(const QString &name)
{
    for (int i = 0; i <= ContentsTypeLast; ++i) {
        // The comparison is exact and against the translated text, so it finds what the combo
        // shows in the current language; in English "Tasks" gives ContentsTypeTask but "Task"
        // falls through to mail.
        if (name == folderContentDescription(FolderContentsType(i))) {
            return FolderContentsType(i);
        }
    }
    return ContentsTypeMail;
}

QString CollectionTypeUtil::folderContentDescription(FolderContentsType type)
{
    // There is no default label, so a compiler can warn when a new kind has no case; values
    // outside the enum reach the empty string below.
    switch (type) {
    case ContentsTypeMail:
        return zvTrc("type of folder content", "Mail");
    case ContentsTypeCalendar:
        return zvTrc("type of folder content", "Calendar");
    case ContentsTypeContact:
        return zvTrc("type of folder content", "Contacts");
    case ContentsTypeNote:
        return zvTrc("type of folder content", "Notes");
    case ContentsTypeTask:
        return zvTrc("type of folder content", "Tasks");
    case ContentsTypeJournal:
        return zvTrc("type of folder content", "Journal");
    case ContentsTypeConfiguration:
        return zvTrc("type of folder content", "Configuration");
    case ContentsTypeFreebusy:
        return zvTrc("type of folder content", "Freebusy");
    case ContentsTypeFile:
        return zvTrc("type of folder content", "Files");
    }
    return QString();
}

QString CollectionTypeUtil::iconNameFromContentsType(FolderContentsType type)
{
    return inRange(type) ? QString::fromLatin1(iconNames[type]) : QString();
}

QString CollectionTypeUtil::incidencesForToString(IncidencesFor type)
{
    switch (type) {
    case IncForNobody:
        return u"nobody"_s;
    case IncForAdmins:
        return u"admins"_s;
    case IncForReaders:
        return u"readers"_s;
    }
    return QString();
}

CollectionTypeUtil::IncidencesFor CollectionTypeUtil::incidencesForFromString(const QString &text)
{
    // Matching is case-sensitive, so "Admins" ends as IncForNobody. The text "nobody" needs no
    // test of its own because the fallback covers it.
    if (text == QLatin1String("admins")) {
        return IncForAdmins;
    }
    if (text == QLatin1String("readers")) {
        return IncForReaders;
    }
    return IncForNobody;
}

ContentTypeWidget::ContentTypeWidget(QWidget *parent)
    : QComboBox(parent)
{
    // Filling in enum order makes the combo index equal to the enum value: index 4 is "Tasks",
    // ContentsTypeTask.
    for (int i = 0; i <= CollectionTypeUtil::ContentsTypeLast; ++i) {
        addItem(CollectionTypeUtil::folderContentDescription(CollectionTypeUtil::FolderContentsType(i)));
    }
}

void ContentTypeWidget::setCurrentItem(const QString &name)
{
    const int index = findText(name);
    // findText() returns -1 for unknown text, and passing that on would clear the current entry.
    if (index >= 0) {
        setCurrentIndex(index);
    }
}

QString ContentTypeWidget::labelName()
{
    return zvTrc("@label:textbox", "&Folder contents:");
}

IncidencesForWidget::IncidencesForWidget(QWidget *parent)
    : QComboBox(parent)
{
    // Keep these in IncidencesFor order, so that index 1 stays IncForAdmins and index 2
    // IncForReaders.
    addItem(zvTrc("@item:inlistbox", "Nobody"));
    addItem(zvTrc("@item:inlistbox", "Admins of This Folder"));
    addItem(zvTrc("@item:inlistbox", "All Readers of This Folder"));
    setToolTip(zvTr("Who gets the alarms and free/busy times of the events and tasks in this folder."));
}

QString IncidencesForWidget::labelName()
{
    return zvTrc("@label:textbox", "Generate free/&busy and activate alarms for:");
}
}
