// The command steps by topic; kept while callers move to the headers below.
#pragma once

#include "commands/CommandKey.h"
#include "commands/CommandProgress.h"
#include "commands/CommandReports.h"
#include "commands/SharedKey.h"
#include "commands/Verification.h"
