#include "kernel/hostmessagesender.h"
#include "kernel/ifilter.h"
#include "kernel/ikernel.h"
#include "kernel/isettings.h"

// The interfaces' destructors, defined once here so that their type
// information lives in the library.
namespace Travik
{
IKernel::~IKernel() = default;
ISettings::~ISettings() = default;
IFilter::~IFilter() = default;
HostMessageSender::~HostMessageSender() = default;
}
