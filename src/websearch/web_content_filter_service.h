#pragma once

#include "websearch/markdown_section.h"
#include "websearch/web_page_content.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace hl {

// Turns the pages the user added to a chat into a prompt's web context, keeping what matches the
// question by keywords: a weighted count of keyword hits with a light normalisation of Korean endings.
// Holds nothing between calls and never fails.
class WebContentFilterService
{
public:
    WebContentFilterService() = delete;

    // The best heading sections of all pages (score 3.0 or more), at most 10, best first.
    static QList<MarkdownSection> filterWebContents(const QString &query, const QList<WebPageContent> &pages);
    // The empty text for no sections.
    static QString sectionsToContext(const QList<MarkdownSection> &sections);
    // Whole pages chosen by their titles, up to 150,000 characters of Markdown; the empty text when
    // nothing is chosen.
    static QString filterAndCombineFullDocuments(const QString &query, const QList<WebPageContent> &pages);

    // Lower-cased, with one trailing particle or ending of the whole text and one leading question
    // word dropped.
    static QString preprocessKoreanText(const QString &text);
    // Words of two or more characters of the normalised query, then of the lower-cased one; no repeats.
    static QStringList extractKoreanKeywords(const QString &query);
    static QList<MarkdownSection> splitIntoSections(const QString &markdown, const QString &url);
    static double calculateKeywordScore(const QString &query, const MarkdownSection &section);
};

} // namespace hl
