// How large the clipboard's data in a format is, asked of its owner before the data
// is fetched. On X11 another program's clipboard data comes in pieces when it is
// large, and fetching it holds the window for seconds; the owner says how many
// bytes there are when it starts (or hands it over whole when it is small), so a
// size that is too large can be refused at once.
#pragma once

#include <QString>
#include <optional>

// The bytes the clipboard's owner announces for the format: nullopt when this
// program holds the clipboard itself (its data is at hand), when the windowing
// system is not X11, when no program owns the clipboard or has the format, or
// when the owner does not answer within waitMs. Nothing of the data is fetched.
std::optional<long long> AnnouncedClipboardSize(const QString& mimeType, int waitMs = 2000);
