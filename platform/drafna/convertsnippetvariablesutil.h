#pragma once

#include "drafna/drafna_export.h"

#include <QMetaType>
#include <QString>

namespace Drafna
{
// The composer's snippet variables: placeholders in a snippet's text or in an
// attachment's file name that the composer replaces with the message's values
// (date, subject, recipients, sender) when the snippet is inserted. This layer
// only names them; replacing them is the composer's business.
namespace ConvertSnippetVariablesUtil
{
Q_NAMESPACE_EXPORT(DRAFNA_EXPORT)

enum VariableType {
    CurrentDate,
    CurrentTime,
    Year,
    Month,
    Day,
    Subject,
    To,
    Cc,
    FromName,
    FromEmail,
    FullName,
    FirstName,
    LastName,
};
Q_ENUM_NS(VariableType)

// The text that stands for the variable in a snippet ("%DATE", ...).
DRAFNA_EXPORT QString snippetVariableFromEnum(VariableType type);
}
}
