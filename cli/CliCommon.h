// What the commands of orvane-cli share: writing to their streams and
// reporting a usage error with the command's own usage lines.
#pragma once

#include "OrvaneCli.h"

#include <string>
#include <string_view>

namespace orvanecli {

void Out(Streams& io, std::string_view text);
void Err(Streams& io, std::string_view text);

// "orvane-cli: <reason>", the command's usage and where to find more; returns
// kExitUsage.
int UsageError(Streams& io, std::string_view reason, std::string_view command);

// The commands whose code lives outside OrvaneCli.cpp; each takes its own
// arguments with the program name first.
int RunDraw(const QStringList& arguments, Streams& io);

}  // namespace orvanecli
