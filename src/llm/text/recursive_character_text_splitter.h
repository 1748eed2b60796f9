#pragma once

#include <QString>
#include <QStringList>

namespace hl::llm {

// Cuts a text into chunks of at most chunkSize characters that share up to chunkOverlap characters
// with their neighbours, preferring to cut at the first separator that occurs in the text: by default
// paragraphs, then lines, then words, then single characters. Pieces still too long are cut again with
// the separators after the one used. Each separator stays at the start of the piece that follows it,
// and each chunk is trimmed of surrounding white space; empty chunks are dropped. Lengths count UTF-16
// code units; the "" separator never cuts a surrogate pair apart.
class RecursiveCharacterTextSplitter
{
public:
    struct Options
    {
        qsizetype chunkSize = 4000;
        qsizetype chunkOverlap = 200;
        QStringList separators = {QStringLiteral("\n\n"), QStringLiteral("\n"), QStringLiteral(" "),
                                  QString()};
    };

    // Throws AppException when the overlap is larger than the chunk size.
    explicit RecursiveCharacterTextSplitter(Options options);

    QStringList splitText(const QString &text) const;

    qsizetype chunkSize() const { return m_options.chunkSize; }
    qsizetype chunkOverlap() const { return m_options.chunkOverlap; }

private:
    QStringList split(const QString &text, const QStringList &separators) const;
    QStringList mergeSplits(const QStringList &splits) const;

    Options m_options;
};

} // namespace hl::llm
