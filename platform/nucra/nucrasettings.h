#pragma once

#include "nucra/nucra_export.h"

#include <QObject>

namespace Nucra
{
// The message-core settings shared by the mail programs. Only the font
// choice is kept here: whether the widgets use the system's fonts rather
// than fonts of the user's own choice. Kept in memory only. Use from the GUI
// thread only.
class NUCRA_EXPORT NucraSettings : public QObject
{
    Q_OBJECT
public:
    // Created on first use once the application object exists, and deleted
    // with it.
    static NucraSettings *self();
    // Deletes the process-wide object (tests); the next self() makes a new one.
    static void resetSelf();

    bool useDefaultFonts() const;
    void setUseDefaultFonts(bool use);

Q_SIGNALS:
    void useDefaultFontsChanged(bool use);

private:
    explicit NucraSettings(QObject *parent = nullptr);
    bool m_useDefaultFonts = true;
};
}
