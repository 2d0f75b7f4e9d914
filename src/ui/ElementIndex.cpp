/*
 * Maps identifiers to the elements that bear them and picks the right one under a given root.
 * Elements enter through rename and leave through remove, so the lists hold plain pointers that
 * have to be withdrawn before an element dies. A name borne by one element needs just a walk up
 * its parents; for several, their paths from the root are compared. The order within a list has no
 * effect on the result.
 */
#include "ui/ElementIndex.h"

#include <algorithm>

namespace {

// The path from just under `root` down to `widget`; empty when `widget` is not under `root`.
QList<const QObject *> pathFrom(const QWidget *root, const QObject *widget)
{
    QList<const QObject *> path;
    // Collected from the bottom up and reversed at the root: for root > A > B > widget the result
    // is A, B, widget. The root itself gives an empty path.
    for (const QObject *node = widget; node; node = node->parent()) {
        if (node == root) {
            std::reverse(path.begin(), path.end());
            return path;
        }
        path.append(node);
    }
    return {};
}

// Search order of two elements under the same root: at the level where their paths part, the
// one that is itself a child there comes first; otherwise the earlier child leads.
bool searchedFirst(const QList<const QObject *> &a, const QList<const QObject *> &b)
{
    // With a panel P holding x, and y after P under the same root, the paths are P, x and y. They
    // part at level 0, where y is the element itself and P merely leads to one, so y comes first.
    for (qsizetype level = 0; level < qMin(a.size(), b.size()); ++level) {
        if (a[level] == b[level])
            continue;
        const bool aHere = level == a.size() - 1;
        const bool bHere = level == b.size() - 1;
        if (aHere != bHere)
            return aHere;
        // Everything above this level is equal, so both nodes are children of the same parent.
        const QObjectList &siblings = a[level]->parent()->children();
        return siblings.indexOf(a[level]) < siblings.indexOf(b[level]);
    }
    // One path is the start of the other: the containing element comes before what it contains.
    return a.size() < b.size();
}

} // namespace

namespace {

char16_t folded(char16_t c)
{
    // Letters outside A to Z stay as they are, so names differing in the case of such a letter
    // count as different.
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

} // namespace

size_t ElementIndex::FoldedHash::operator()(QStringView text) const
{
    // Folds each character as FoldedEqual does; names that compare equal have to hash alike or the
    // map would miss them.
    size_t hash = 14695981039346656037ull; // FNV-1a
    for (QChar c : text) {
        hash ^= folded(c.unicode());
        hash *= 1099511628211ull;
    }
    return hash;
}

bool ElementIndex::FoldedEqual::operator()(QStringView a, QStringView b) const
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (folded(a[i].unicode()) != folded(b[i].unicode()))
            return false;
    }
    return true;
}

ElementIndex &ElementIndex::instance()
{
    static ElementIndex index;
    return index;
}

void ElementIndex::rename(Element *element, const QString &oldIdent, const QString &newIdent)
{
    remove(element, oldIdent);
    // Counted here as well, because remove returns early for an element that had no name.
    ++m_generation;
    if (newIdent.isEmpty())
        return;
    // Looked up by view first; a key is made just for a name not yet in the map, and it keeps the
    // spelling first used.
    auto it = m_byIdent.find(QStringView(newIdent));
    if (it == m_byIdent.end())
        it = m_byIdent.emplace(newIdent, QList<Element *>()).first;
    it->second.append(element);
}

void ElementIndex::remove(Element *element, const QString &ident)
{
    if (ident.isEmpty())
        return;
    const auto it = m_byIdent.find(QStringView(ident));
    if (it == m_byIdent.end())
        return;
    ++m_generation;
    it->second.removeOne(element);
    // No empty list stays behind, so a name that is found has at least one element.
    if (it->second.isEmpty())
        m_byIdent.erase(it);
}

Element *ElementIndex::find(const QWidget *root, const QString &ident,
                            std::initializer_list<ElementKind> kinds) const
{
    const auto found = m_byIdent.find(QStringView(ident));
    if (found == m_byIdent.end())
        return nullptr;
    const QList<Element *> &candidates = found->second;
    const auto accepted = [&kinds](const Element *element) {
        return std::find(kinds.begin(), kinds.end(), element->kind()) != kinds.end();
    };
    if (candidates.size() == 1) {
        // The usual case: one element of the name; it only has to lie under the root.
        Element *only = candidates.constFirst();
        if (!accepted(only))
            return nullptr;
        // Starts at the parent, so the root does not find itself, in keeping with pathFrom.
        for (const QObject *node = only->parent(); node; node = node->parent()) {
            if (node == root)
                return only;
        }
        return nullptr;
    }
    Element *best = nullptr;
    QList<const QObject *> bestPath;
    for (Element *element : candidates) {
        if (!accepted(element))
            continue;
        QList<const QObject *> path = pathFrom(root, element);
        if (path.isEmpty())
            continue;
        // One pass keeps the best so far together with its path, so each candidate's path is built
        // once.
        if (!best || searchedFirst(path, bestPath)) {
            best = element;
            bestPath = std::move(path);
        }
    }
    return best;
}
