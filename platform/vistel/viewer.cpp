#include "vistel/viewer.h"
