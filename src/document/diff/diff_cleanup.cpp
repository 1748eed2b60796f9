/*
 * Tidies the runs of a diff in place so that it is shorter and easier to read. Whatever the passes
 * move, the equal and deleted runs joined still give the old text, and the equal and inserted runs
 * the new one. cleanupMerge joins and slides runs until nothing slides any more. cleanupSemantic
 * first turns short equalities into changes and merges the result, then shifts edits to natural
 * boundaries, and last pulls shared text out of deletion and insertion pairs. The passes walk the
 * list by index, so an insert or remove needs a matching move of the pointer.
 */
#include "document/diff/diff_cleanup.h"

#include "document/diff/diff_common.h"

#include <QChar>

#include <algorithm>
#include <vector>

namespace hl::document::diff {

namespace {

// First pass of cleanupMerge: joins runs and factors common text out of each change block.
void mergeChangeBlocks(SymbolDiffs &diffs)
{
    diffs.append({DiffOperation::Equal, {}}); // a sentinel that closes the last block
    qsizetype pointer = 0;
    // The counts are numbers of runs in the open block, needed later to find and remove them; the
    // two strings hold their joined text.
    qsizetype countDelete = 0;
    qsizetype countInsert = 0;
    std::u32string textDelete;
    std::u32string textInsert;
    while (pointer < diffs.size()) {
        switch (diffs[pointer].operation) {
        case DiffOperation::Insert:
            ++countInsert;
            textInsert += diffs[pointer].text;
            ++pointer;
            break;
        case DiffOperation::Delete:
            ++countDelete;
            textDelete += diffs[pointer].text;
            ++pointer;
            break;
        case DiffOperation::Equal:
            // Delete "ac", Insert "ab", Equal "x" becomes Equal "a", Delete "c", Insert "b", Equal
            // "x". A block with a single run has nothing to join and skips this.
            if (countDelete + countInsert > 1) {
                if (countDelete != 0 && countInsert != 0) {
                    const size_t prefix = commonPrefix(textInsert, textDelete);
                    if (prefix != 0) {
                        // Index of the block's first run. An equality closes the block before, so
                        // what stands in front is an equality or, at 0, the start of the list.
                        const qsizetype before = pointer - countDelete - countInsert;
                        if (before > 0 && diffs[before - 1].operation == DiffOperation::Equal) {
                            diffs[before - 1].text += textInsert.substr(0, prefix);
                        } else {
                            diffs.insert(0, {DiffOperation::Equal, textInsert.substr(0, prefix)});
                            // The new run at the front moved everything up by one, the current
                            // equality included.
                            ++pointer;
                        }
                        textInsert.erase(0, prefix);
                        textDelete.erase(0, prefix);
                    }
                    const size_t suffix = commonSuffix(textInsert, textDelete);
                    // The shared ending moves to the front of the equality that closes the block;
                    // at the end of the list that is the sentinel.
                    if (suffix != 0) {
                        diffs[pointer].text =
                            textInsert.substr(textInsert.size() - suffix) + diffs[pointer].text;
                        textInsert.resize(textInsert.size() - suffix);
                        textDelete.resize(textDelete.size() - suffix);
                    }
                }
                // Replaces the whole block by at most one deletion and one insertion, in that
                // order, which extractOverlaps looks for.
                pointer -= countDelete + countInsert;
                diffs.remove(pointer, countDelete + countInsert);
                if (!textDelete.empty()) {
                    diffs.insert(pointer, {DiffOperation::Delete, textDelete});
                    ++pointer;
                }
                if (!textInsert.empty()) {
                    diffs.insert(pointer, {DiffOperation::Insert, textInsert});
                    ++pointer;
                }
                ++pointer;
            } else if (pointer != 0 && diffs[pointer - 1].operation == DiffOperation::Equal) {
                // Two equalities in a row become one. The pointer stays, because the following run
                // has moved into its place.
                diffs[pointer - 1].text += diffs[pointer].text;
                diffs.remove(pointer);
            } else {
                ++pointer;
            }
            countInsert = 0;
            countDelete = 0;
            textDelete.clear();
            textInsert.clear();
            break;
        }
    }
    // The sentinel goes only if it is still empty; by now it may carry a common ending.
    if (!diffs.isEmpty() && diffs.last().text.empty())
        diffs.removeLast();
}

// Second pass: an edit between two equalities that ends (or starts) with its left (right)
// neighbour slides over it, which removes an equality. Returns whether anything slid.
bool slideSingleEdits(SymbolDiffs &diffs)
{
    bool changed = false;
    qsizetype pointer = 1;
    // Only runs with a neighbour on both sides are tried. The size is signed, so an empty list
    // gives -1 and the loop doesn't start.
    while (pointer < diffs.size() - 1) {
        SymbolDiff &previous = diffs[pointer - 1];
        SymbolDiff &edit = diffs[pointer];
        SymbolDiff &next = diffs[pointer + 1];
        if (previous.operation == DiffOperation::Equal && next.operation == DiffOperation::Equal) {
            // Equal "a", Insert "ba", Equal "c" becomes Insert "ab", Equal "ac". The references
            // point into the list, so all texts are set before remove shifts its elements.
            if (edit.text.ends_with(previous.text)) {
                edit.text = previous.text + edit.text.substr(0, edit.text.size() - previous.text.size());
                next.text = previous.text + next.text;
                diffs.remove(pointer - 1);
                changed = true;
            } else if (edit.text.starts_with(next.text)) {
                // The mirror case: Equal "c", Insert "ab", Equal "a" becomes Equal "ca", Insert
                // "ba".
                previous.text += next.text;
                edit.text = edit.text.substr(next.text.size()) + next.text;
                diffs.remove(pointer + 1);
                changed = true;
            }
        }
        ++pointer;
    }
    return changed;
}

bool isLineBreak(char32_t c)
{
    return c == U'\r' || c == U'\n';
}

bool endsWithBlankLine(std::u32string_view text)
{
    // "\r\n\r\n" needs no test of its own, as it ends with "\n\r\n". At the start of a text the
    // leading '\r' does matter, hence the four forms below.
    return text.ends_with(U"\n\n") || text.ends_with(U"\n\r\n");
}

bool startsWithBlankLine(std::u32string_view text)
{
    return text.starts_with(U"\n\n") || text.starts_with(U"\n\r\n") || text.starts_with(U"\r\n\n") ||
           text.starts_with(U"\r\n\r\n");
}

// How good a boundary between `one` and `two` is for a reader: 6 at the edge of the text, 5 at a
// blank line, 4 at a line break, 3 at the end of a sentence, 2 at white space, 1 at other
// punctuation, 0 inside a word.
int boundaryScore(std::u32string_view one, std::u32string_view two)
{
    // Tests run from the best score down, and the first that fits decides.
    if (one.empty() || two.empty())
        return 6;
    const char32_t char1 = one.back();
    const char32_t char2 = two.front();
    const bool nonAlphaNumeric1 = !QChar::isLetterOrNumber(char1);
    const bool nonAlphaNumeric2 = !QChar::isLetterOrNumber(char2);
    const bool whitespace1 = nonAlphaNumeric1 && QChar::isSpace(char1);
    const bool whitespace2 = nonAlphaNumeric2 && QChar::isSpace(char2);
    const bool lineBreak1 = whitespace1 && isLineBreak(char1);
    const bool lineBreak2 = whitespace2 && isLineBreak(char2);
    const bool blankLine1 = lineBreak1 && endsWithBlankLine(one);
    const bool blankLine2 = lineBreak2 && startsWithBlankLine(two);
    if (blankLine1 || blankLine2)
        return 5;
    if (lineBreak1 || lineBreak2)
        return 4;
    // Punctuation followed by white space, as between "end." and " Next".
    if (nonAlphaNumeric1 && !whitespace1 && whitespace2)
        return 3;
    if (whitespace1 || whitespace2)
        return 2;
    if (nonAlphaNumeric1 || nonAlphaNumeric2)
        return 1;
    return 0;
}

// Turns into a change every equality no longer than the changes on each side of it.
bool absorbShortEqualities(SymbolDiffs &diffs)
{
    bool changed = false;
    // A stack of the indexes of equalities that may still be absorbed, the latest on top.
    std::vector<qsizetype> equalities;
    bool haveLastEquality = false;
    std::u32string lastEquality;
    size_t insertedBefore = 0;
    size_t deletedBefore = 0;
    size_t insertedAfter = 0;
    size_t deletedAfter = 0;
    qsizetype pointer = 0;
    while (pointer < diffs.size()) {
        const SymbolDiff &diff = diffs[pointer];
        if (diff.operation == DiffOperation::Equal) {
            equalities.push_back(pointer);
            // The edits counted since the last equality are now the ones before this one, and
            // counting starts anew for those after it.
            insertedBefore = insertedAfter;
            deletedBefore = deletedAfter;
            insertedAfter = 0;
            deletedAfter = 0;
            // A copy, because the insert below may move the list's elements.
            lastEquality = diff.text;
            haveLastEquality = true;
        } else {
            (diff.operation == DiffOperation::Insert ? insertedAfter : deletedAfter) += diff.text.size();
            // Sizes are compared with the larger of inserted and deleted text on each side. In
            // Delete "abc", Equal "x", Insert "def" the 1 is at most 3 on both sides, so "x"
            // becomes Delete "x", Insert "x", and cleanupMerge later makes it Delete "abcx",
            // Insert "xdef".
            if (haveLastEquality && lastEquality.size() <= std::max(insertedBefore, deletedBefore) &&
                lastEquality.size() <= std::max(insertedAfter, deletedAfter)) {
                const qsizetype at = equalities.back();
                diffs.insert(at, {DiffOperation::Delete, lastEquality});
                diffs[at + 1].operation = DiffOperation::Insert;
                equalities.pop_back(); // the equality just turned into a change
                if (!equalities.empty())
                    equalities.pop_back(); // the one before may now be short enough too: rescan from it
                // The ++pointer below turns -1 into the start of the list, or else goes to the run
                // after the equality left on top.
                pointer = equalities.empty() ? -1 : equalities.back();
                insertedBefore = deletedBefore = insertedAfter = deletedAfter = 0;
                haveLastEquality = false;
                lastEquality.clear();
                changed = true;
            }
        }
        ++pointer;
    }
    return changed;
}

// A deletion followed by an insertion that overlap by at least half of either become
// deletion, equality, insertion ("abcxxx" → "xxxdef" keeps "xxx").
void extractOverlaps(SymbolDiffs &diffs)
{
    qsizetype pointer = 1;
    while (pointer < diffs.size()) {
        if (diffs[pointer - 1].operation == DiffOperation::Delete &&
            diffs[pointer].operation == DiffOperation::Insert) {
            // Copies, since the list entries are overwritten below while both texts are still
            // needed.
            const std::u32string deletion = diffs[pointer - 1].text;
            const std::u32string insertion = diffs[pointer].text;
            const size_t overlap1 = commonOverlap(deletion, insertion);
            const size_t overlap2 = commonOverlap(insertion, deletion);
            // Halves are not rounded down: a text of 5 needs an overlap of 3.
            const double halfDeletion = static_cast<double>(deletion.size()) / 2.0;
            const double halfInsertion = static_cast<double>(insertion.size()) / 2.0;
            // overlap1 is the end of the deletion that also begins the insertion, overlap2 the
            // reverse. The longer one is used, and the first on a tie.
            if (overlap1 >= overlap2) {
                const auto overlap = static_cast<double>(overlap1);
                if (overlap >= halfDeletion || overlap >= halfInsertion) {
                    diffs.insert(pointer, {DiffOperation::Equal, insertion.substr(0, overlap1)});
                    diffs[pointer - 1].text = deletion.substr(0, deletion.size() - overlap1);
                    diffs[pointer + 1].text = insertion.substr(overlap1);
                    ++pointer;
                }
            } else {
                const auto overlap = static_cast<double>(overlap2);
                if (overlap >= halfDeletion || overlap >= halfInsertion) {
                    diffs.insert(pointer, {DiffOperation::Equal, deletion.substr(0, overlap2)});
                    // Here the insertion has to come first: Delete "xxxabc", Insert "defxxx"
                    // becomes Insert "def", Equal "xxx", Delete "abc".
                    diffs[pointer - 1] = {DiffOperation::Insert,
                                          insertion.substr(0, insertion.size() - overlap2)};
                    diffs[pointer + 1] = {DiffOperation::Delete, deletion.substr(overlap2)};
                    ++pointer;
                }
            }
            // Passes the finished pair, so the next test begins with the run after it.
            ++pointer;
        }
        ++pointer;
    }
}

} // namespace

void cleanupMerge(SymbolDiffs &diffs)
{
    // An empty run would split a change block in two (an overlap found in line mode can leave one).
    diffs.removeIf([](const SymbolDiff &diff) { return diff.text.empty(); });
    // A slide can bring runs together that the first pass should join, so both repeat. It ends
    // because every slide removes a run.
    do {
        mergeChangeBlocks(diffs);
    } while (slideSingleEdits(diffs));
}

void cleanupSemantic(SymbolDiffs &diffs)
{
    // Absorbing leaves several deletions and insertions side by side, and the steps below expect
    // them joined. extractOverlaps stays last: the "xxx" it keeps between "abc" and "def" is short
    // enough to be absorbed again.
    if (absorbShortEqualities(diffs))
        cleanupMerge(diffs);
    cleanupSemanticLossless(diffs);
    extractOverlaps(diffs);
}

void cleanupSemanticLossless(SymbolDiffs &diffs)
{
    qsizetype pointer = 1;
    while (pointer < diffs.size() - 1) {
        if (diffs[pointer - 1].operation == DiffOperation::Equal &&
            diffs[pointer + 1].operation == DiffOperation::Equal) {
            // The shifting works on copies, and the list is written only if a better place is
            // found.
            std::u32string equality1 = diffs[pointer - 1].text;
            std::u32string edit = diffs[pointer].text;
            std::u32string equality2 = diffs[pointer + 1].text;

            // Shift the edit as far left as it goes, then try every place to the right.
            const size_t shift = commonSuffix(equality1, edit);
            if (shift != 0) {
                const std::u32string common = edit.substr(edit.size() - shift);
                equality1.resize(equality1.size() - shift);
                edit = common + edit.substr(0, edit.size() - shift);
                equality2 = common + equality2;
            }
            std::u32string bestEquality1 = equality1;
            std::u32string bestEdit = edit;
            std::u32string bestEquality2 = equality2;
            // For Equal "The c", Insert "at c", Equal "ame." the leftmost place is "The", " cat",
            // " came." with 2 + 2. One step right, "The ", "cat ", "came." also scores 4 and wins
            // the tie; the further places cut words and score 0.
            int bestScore = boundaryScore(equality1, edit) + boundaryScore(edit, equality2);
            while (!edit.empty() && !equality2.empty() && edit.front() == equality2.front()) {
                equality1.push_back(edit.front());
                // Moves the window one symbol: the first symbol leaves the edit and the equal one
                // after it joins at the end, so both texts stay the same.
                edit = edit.substr(1) + equality2.front();
                equality2.erase(0, 1);
                const int score = boundaryScore(equality1, edit) + boundaryScore(edit, equality2);
                // On a tie the later place wins, which puts the edit after the shared text.
                if (score >= bestScore) {
                    bestScore = score;
                    bestEquality1 = equality1;
                    bestEdit = edit;
                    bestEquality2 = equality2;
                }
            }

            if (diffs[pointer - 1].text != bestEquality1) {
                if (!bestEquality1.empty()) {
                    diffs[pointer - 1].text = bestEquality1;
                } else {
                    diffs.remove(pointer - 1);
                    // With the equality before it gone, the edit now stands one index lower, where
                    // the next lines write to it.
                    --pointer;
                }
                diffs[pointer].text = bestEdit;
                if (!bestEquality2.empty()) {
                    diffs[pointer + 1].text = bestEquality2;
                } else {
                    diffs.remove(pointer + 1);
                    // Cancels the ++pointer below, so this index is looked at again with its new
                    // right neighbour.
                    --pointer;
                }
            }
        }
        ++pointer;
    }
}

} // namespace hl::document::diff
