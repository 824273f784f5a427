// What the commands of orvane-cli share: writing to their streams and
// reporting a usage error with the command's own usage lines.
#pragma once

#include "OrvaneCli.h"
#include "QIVSettingHelper.h"

#include <QCommandLineParser>
#include <QString>

#include <string>
#include <string_view>

namespace orvanecli {

void Out(Streams& io, std::string_view text);
void Err(Streams& io, std::string_view text);

// "orvane-cli: <reason>", the command's usage and where to find more; returns
// kExitUsage.
int UsageError(Streams& io, std::string_view reason, std::string_view command);

// Parses a command's own arguments (the program name first), with -h/--help
// added to the options already on `parser`. False when the command ends
// here, with its exit status in `status`: a usage error, or the help printed.
// ParseFileCommand also takes the command's one FILE argument.
bool ParseCommand(Streams& io, QCommandLineParser& parser, const QStringList& arguments,
                  std::string_view command, int& status);
bool ParseFileCommand(Streams& io, QCommandLineParser& parser, const QStringList& arguments,
                      std::string_view command, QString& file, int& status);

// Loads `file` into `setting` alone; on failure prints the library's message.
bool Load(Streams& io, const QString& file, CQIVSettingHelper& setting);

// The commands whose code lives outside OrvaneCli.cpp; each takes its own
// arguments with the program name first.
int RunDraw(const QStringList& arguments, Streams& io);

}  // namespace orvanecli
