#pragma once

#include <QString>

#include <optional>

// The body of the section headed "## heading" of a markdown text, up to the next heading of
// that level or above; nothing when there is no such section.
std::optional<QString> markdownSection(const QString &markdown, const QString &heading);

// Man page text (roff) for the markdown the README's reference sections use: paragraphs,
// tables (a tagged paragraph per row, tagged with its first cell), fenced code blocks, `code`
// and **strong**. A program path in a code block loses the build folder, since the man page is
// read for the installed program.
QString markdownToRoff(const QString &markdown);
