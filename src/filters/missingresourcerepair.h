#pragma once

#include "travik_export.h"

#include "ombrel/collection.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

/**
 * Asking the user to replace something a filter refers to but that no longer
 * exists: a folder, an identity, a transport, a reply template, a tag, a sound
 * file or receiving accounts.
 *
 * Readers of filters (the filter model, the actions' interactive argument
 * reading, the importers) never open a dialog themselves: they call one of the
 * choose...() functions below, which hands a Request to one process-wide
 * handler. The default handler opens the matching missing-resource dialog
 * modally (without parent); without a QApplication it logs a warning and
 * answers "cancelled". Tests install their own handler with setHandler() to
 * answer "choose X" or "cancel" and to see what was asked
 * (tests/support/repairrecorder.h), so no test ever blocks in a dialog.
 *
 * Every function returns the user's choice, or std::nullopt when the user
 * cancelled. The caller stores the choice and reports that the filter must be
 * written back exactly when it got one.
 *
 *   if (const auto identity = MissingResourceRepair::chooseIdentity(filterName)) {
 *       mParameter = *identity;
 *       return true; // write the filter back
 *   }
 */
namespace Travik::MissingResourceRepair
{
// What is missing.
enum Kind {
    Folder,
    Identity,
    Transport,
    Template,
    Tag,
    SoundFile,
    Accounts,
};

// One question. Only the fields of its kind are filled.
struct Request {
    Kind kind = Folder;
    // The filter being read; may be empty (a folder path converted for the host).
    QString filterName;
    // The value as it was stored: the folder path, the tag, the sound file path.
    QString oldArgument;
    // Folder: the folders that may stand for the old path.
    Ombrel::Collection::List candidateFolders;
    // Template: the names offered, the first being the default template.
    // Accounts: the stored account (agent instance) identifiers.
    QStringList choices;
    // Tag: the known tags, URL to name.
    QMap<QUrl, QString> tags;
};

// The handler's reply. Only the field of the request's kind is read, and only
// when accepted is true.
struct Answer {
    bool accepted = false;
    Ombrel::Collection folder; // Folder
    uint identity = 0; // Identity: the identity's id
    int transport = -1; // Transport: the transport's id
    QString text; // Template name (empty = default template), Tag URL, SoundFile path
    QStringList accounts; // Accounts: the chosen identifiers
};

using Handler = std::function<Answer(const Request &)>;

// Installs the handler for every later question and returns the previous
// one; an empty handler restores the dialogs. Use from the GUI thread only.
TRAVIK_EXPORT Handler setHandler(Handler handler);
// Hands the request to the current handler.
TRAVIK_EXPORT Answer ask(const Request &request);

// The folder to use instead of oldPath. The answer may be an invalid folder
// when the user accepted without a usable choice.
TRAVIK_EXPORT std::optional<Ombrel::Collection> chooseFolder(const Ombrel::Collection::List &candidates,
                                                              const QString &filterName,
                                                              const QString &oldPath);
TRAVIK_EXPORT std::optional<uint> chooseIdentity(const QString &filterName);
TRAVIK_EXPORT std::optional<int> chooseTransport(const QString &filterName);
// templateNames: the first entry stands for the default template and is
// answered as an empty name.
TRAVIK_EXPORT std::optional<QString> chooseTemplate(const QStringList &templateNames, const QString &filterName);
// The URL (as text) of the tag to use; empty when accepted without a choice.
TRAVIK_EXPORT std::optional<QString> chooseTag(const QMap<QUrl, QString> &tags, const QString &filterName,
                                               const QString &oldTag);
// The local path of the sound file to use.
TRAVIK_EXPORT std::optional<QString> chooseSoundFile(const QString &filterName, const QString &oldPath);
// The receiving accounts to use instead of accountIds.
TRAVIK_EXPORT std::optional<QStringList> chooseAccounts(const QStringList &accountIds, const QString &filterName);
}
