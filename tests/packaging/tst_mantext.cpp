// The README's reference sections as man page text.
#include "ManText.h"

#include <QtTest>

// Tests the two steps apart: markdownSection cuts a section out of a document, and markdownToRoff
// turns Markdown into roff.
class TestManText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sections_data();
    void sections();
    void roff_data();
    void roff();
};

void TestManText::sections_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("body");
    const QString readme = QStringLiteral("# Title\n\nIntro.\n\n## The trace stream\n\nEvents.\n\n"
                                          "### Detail\n\nMore.\n\n## Scripting\n\n"
                                          "```sh\n# a comment, no heading\nquorvel --do quit\n"
                                          "```\n\nAfter.\n\n# Next part\n\nOther.\n");
    // The body comes without its own heading line and without blank lines around it. The ###
    // inside is of a lower level and does not end it; the next ## does.
    QTest::newRow("up to the next heading of its level, subheadings kept")
        << readme << "The trace stream" << true << "Events.\n\n### Detail\n\nMore.";
    // The line in the fence looks just like a first-level heading, so fences must be tracked or
    // the section would end after its first line.
    QTest::newRow("a comment in code is no heading; a higher heading ends it")
        << readme << "Scripting" << true
        << "```sh\n# a comment, no heading\nquorvel --do quit\n```\n\nAfter.";
    QTest::newRow("a heading of another level is no match") << readme << "Detail" << false << "";
    QTest::newRow("the whole heading only") << readme << "The trace" << false << "";
}

void TestManText::sections()
{
    QFETCH(QString, markdown);
    QFETCH(QString, heading);
    QFETCH(bool, found);
    QFETCH(QString, body);
    const std::optional<QString> section = markdownSection(markdown, heading);
    // Checked apart from the body, since a missing section and an empty one both compare as an
    // empty string below.
    QCOMPARE(section.has_value(), found);
    QCOMPARE(section.value_or(QString()), body);
}

void TestManText::roff_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("roff");
    // A bare backslash would begin a roff escape, so it is written as \e.
    QTest::newRow("code is bold, its hyphens minus signs, backslashes printed")
        << "Give `--port USB\\VID_0483` or a well-known one."
        << "Give \\fB\\-\\-port USB\\eVID_0483\\fR or a well-known one.\n";
    QTest::newRow("a paragraph is one line, code may span its lines; strong is bold")
        << "Each `--do\nACTION` runs **in order**\nafter the one before."
        << "Each \\fB\\-\\-do ACTION\\fR runs \\fBin order\\fR after the one before.\n";
    // The header and the dashes below it leave no output.
    QTest::newRow("a table row is a tagged paragraph; \\| is a bar in a cell")
        << "| Action | What |\n|---|---|\n| `lang:ru\\|en` | sets the language |\n"
           "| `quit` | closes |"
        << ".TP\n\\fBlang:ru|en\\fR\nsets the language\n.TP\n\\fBquit\\fR\ncloses\n";
    // Without .PP the second paragraph would continue the indented text of the last table row.
    QTest::newRow("paragraphs, table and code apart; a paragraph after a table is new")
        << "First.\n\n| A | B |\n|---|---|\n| a | b |\nSecond.\n\n```sh\nrun\n```"
        << "First.\n.TP\na\nb\n.PP\nSecond.\n.PP\n.nf\nrun\n.fi\n";
    QTest::newRow("code keeps its lines and loses the build folder of a program")
        << "```sh\nbuild/bin/quorvel --trace - \\\n    --do quit\n```"
        << ".nf\nquorvel \\-\\-trace \\- \\e\n    \\-\\-do quit\n.fi\n";
    // A leading dot or single quote marks a roff request, and help2man reads [section] and
    // /pattern as its own markers. The zero-width \& in front makes each of them plain text.
    QTest::newRow("a line is never read as a request or a help2man directive")
        << ".cfg files.\n\n'quoted'\n\n[section]\n\n```\n/tmp/tracker\n.x\n```"
        << "\\&.cfg files.\n.PP\n\\&'quoted'\n.PP\n\\&[section]\n.PP\n.nf\n\\&/tmp/tracker\n"
           "\\&.x\n.fi\n";
}

void TestManText::roff()
{
    QFETCH(QString, markdown);
    QFETCH(QString, roff);
    // Compared whole, so line breaks count as well.
    QCOMPARE(markdownToRoff(markdown), roff);
}

QTEST_GUILESS_MAIN(TestManText)
#include "tst_mantext.moc"
