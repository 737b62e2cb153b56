/*
 * Keeps ordered lists of text items, each paired with an untyped object pointer. TStrings builds
 * editing, line text, delimited text, name=value and file operations on per-item calls (Get, Put,
 * Insert, Delete, Count, Clear, GetObject, PutObject). TStringList implements those calls over a
 * vector and adds an optional sorted order with duplicate and case rules. Change notices share one
 * counter: BeginUpdate and EndUpdate nest, firing OnChanging on the outermost begin and OnChange
 * on the outermost end. Single-item edits through Changing and Changed fire only when no update is
 * open, so each BeginUpdate needs its EndUpdate or later notices stay silent.
 */
#include "platform/toolkit/Strings.h"

#include "platform/os/CodePage1251.h"
#include "platform/toolkit/Exceptions.h"

#include <QFile>
#include <algorithm>

// Replaces the text by deleting and reinserting, carrying the item's object across, all under one
// change notice.
void TStrings::Put(int index, const QString& text)
{
    void* object = GetObject(index);
    BeginUpdate();
    Delete(index);
    InsertObject(index, text, object);
    EndUpdate();
}

// With these defaults a list keeps no objects: every object reads as null and stores are dropped.
void* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, void*) {}

// Case-insensitive; returns the first match, or -1.
int TStrings::IndexOf(const QString& text) const
{
    for (int i = 0; i < Count(); ++i)
        if (Get(i).compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TStrings::Add(const QString& text)
{
    const int index = Count();
    Insert(index, text);
    return index;
}

// Uses the index Add returns, which on a sorted list is the sorted position. With dupIgnore, a
// duplicate's object replaces the existing item's object.
int TStrings::AddObject(const QString& text, void* object)
{
    const int index = Add(text);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const QString& text, void* object)
{
    Insert(index, text);
    PutObject(index, object);
}

void TStrings::AddStrings(const TStrings& other)
{
    BeginUpdate();
    for (int i = 0; i < other.Count(); ++i) AddObject(other.Get(i), other.GetObject(i));
    EndUpdate();
}

void TStrings::AddStrings(const QStringList& lines)
{
    BeginUpdate();
    for (const QString& line : lines) Add(line);
    EndUpdate();
}

void TStrings::Assign(const TStrings& other)
{
    // Without this guard, Clear would empty the source before it was copied.
    if (&other == this) return;
    BeginUpdate();
    Clear();
    AddStrings(other);
    EndUpdate();
}

// Works through Put, so a sorted TStringList refuses it.
void TStrings::Exchange(int a, int b)
{
    BeginUpdate();
    const QString ta = Get(a);
    void* oa = GetObject(a);
    Put(a, Get(b));
    PutObject(a, GetObject(b));
    Put(b, ta);
    PutObject(b, oa);
    EndUpdate();
}

void TStrings::Move(int from, int to)
{
    if (from == to) return;
    BeginUpdate();
    const QString text = Get(from);
    void* object = GetObject(from);
    // The target index is taken after the removal.
    Delete(from);
    InsertObject(to, text, object);
    EndUpdate();
}

// Texts compare case-sensitively and objects are ignored, unlike IndexOf.
bool TStrings::Equals(const TStrings& other) const
{
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i)) return false;
    return true;
}

int TStrings::IndexOfObject(const void* object) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

// Every line, the last included, ends with CR LF, so an empty list gives empty text and SetText
// reads the result back to the same lines.
QString TStrings::Text() const
{
    QString out;
    for (int i = 0; i < Count(); ++i) {
        out += Get(i);
        out += QLatin1String("\r\n");
    }
    return out;
}

void TStrings::SetText(const QString& text)
{
    BeginUpdate();
    Clear();
    // Lines end at CR LF, LF or CR; a final line break ends the last line, it does not start an
    // empty one.
    const qsizetype n = text.size();
    qsizetype start = 0;
    // Example: "a\r\nb\n" gives "a" and "b", and "a\r\rb" gives "a", "" and "b".
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        Add(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) Add(text.mid(start));
    EndUpdate();
}

QStringList TStrings::ToStringList() const
{
    QStringList out;
    out.reserve(Count());
    for (int i = 0; i < Count(); ++i) out << Get(i);
    return out;
}

QString TStrings::DelimitedText() const
{
    QString out;
    for (int i = 0; i < Count(); ++i) {
        QString s = Get(i);
        // Items holding a blank, a control character, a quote or the delimiter are quoted, with
        // inner quotes doubled.
        const bool quote = s.isEmpty() ? false
                           : std::any_of(s.begin(), s.end(), [this](QChar c) {
                                 return c <= QLatin1Char(' ') || c == QLatin1Char('"') || c == delimiter_;
                             });
        if (i > 0) out += delimiter_;
        if (quote)
            out += QLatin1Char('"') + s.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
        else
            out += s;
    }
    // A lone empty item is written as a quoted empty string, since empty text would read back as
    // no items.
    if (Count() == 1 && Get(0).isEmpty()) return QStringLiteral("\"\"");
    return out;
}

void TStrings::SetDelimitedText(const QString& text)
{
    BeginUpdate();
    Clear();
    int i = 0;
    const int n = int(text.size());
    auto skipBlanks = [&] {
        while (i < n && text[i] <= QLatin1Char(' ') && text[i] != delimiter_) ++i;
    };
    skipBlanks();
    // Blanks also separate unquoted items, so "a b" with a comma delimiter reads as two items. Two
    // delimiters in a row give an empty item.
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] > QLatin1Char(' ') && text[i] != delimiter_) item += text[i++];
        }
        Add(item);
        skipBlanks();
        if (i < n && text[i] == delimiter_) {
            ++i;
            skipBlanks();
            // A delimiter at the very end adds a trailing empty item, so "a," reads back as "a"
            // and "".
            if (i >= n) Add(QString());
        }
    }
    EndUpdate();
}

QString TStrings::CommaText() const
{
    // A const method, so the delimiter is swapped through a cast and put back, letting
    // DelimitedText serve both forms.
    auto* self = const_cast<TStrings*>(this);
    const QChar saved = delimiter_;
    self->delimiter_ = QLatin1Char(',');
    QString out = DelimitedText();
    self->delimiter_ = saved;
    return out;
}

void TStrings::SetCommaText(const QString& text)
{
    const QChar saved = delimiter_;
    delimiter_ = QLatin1Char(',');
    SetDelimitedText(text);
    delimiter_ = saved;
}

QString TStrings::Names(int index) const
{
    const QString s = Get(index);
    // Splits at the first '=', so "a=b=c" has name "a" and value "b=c". With no '=', both name and
    // value are empty.
    const int eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : s.left(eq);
}

QString TStrings::ValueFromIndex(int index) const
{
    const QString s = Get(index);
    const int eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : s.mid(eq + 1);
}

int TStrings::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString s = Get(i);
        const int eq = s.indexOf(QLatin1Char('='));
        if (eq >= 0 && s.left(eq).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString TStrings::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStrings::SetValue(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    // An empty value removes the pair rather than storing "name=". An existing pair is rewritten
    // with the name as given here.
    if (value.isEmpty()) {
        if (i >= 0) Delete(i);
        return;
    }
    if (i < 0)
        Add(name + QLatin1Char('=') + value);
    else
        Put(i, name + QLatin1Char('=') + value);
}

void TStrings::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) throw EStreamError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
    SetText(DecodeUtf8OrCp1251(f.readAll()));
}

void TStrings::SaveToFile(const QString& fileName) const
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EStreamError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
    const QByteArray bytes = Text().toUtf8();
    // Writes Text as UTF-8 with CR LF line ends and raises EStreamError on a short write.
    if (f.write(bytes) != bytes.size()) throw EStreamError(QStringLiteral("Stream write error"));
}

void TStrings::BeginUpdate()
{
    // The counter is tested before it rises, so only the outermost BeginUpdate announces the
    // change.
    if (updateCount_++ == 0 && OnChanging) OnChanging(this);
}

void TStrings::EndUpdate()
{
    if (--updateCount_ == 0 && OnChange) OnChange(this);
}

void TStrings::Changing()
{
    if (updateCount_ == 0 && OnChanging) OnChanging(this);
}

void TStrings::Changed()
{
    if (updateCount_ == 0 && OnChange) OnChange(this);
}

// --- TStringList

TStringList::TStringList(const TStringList& other) : TStrings() { TStringList::Assign(other); }

// Flags are copied before Assign refills the list, so items are added under the source's sorted,
// case and duplicate rules.
TStringList& TStringList::operator=(const TStringList& other)
{
    if (this != &other) {
        sorted_ = other.sorted_;
        caseSensitive_ = other.caseSensitive_;
        duplicates_ = other.duplicates_;
        Assign(other);
    }
    return *this;
}

TStringList::TStringList(const QStringList& lines) { AddStrings(lines); }

void TStringList::CheckIndex(int index, bool allowEnd) const
{
    // allowEnd lets Insert name the position just past the last item.
    if (index < 0 || index > Count() || (!allowEnd && index == Count()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

int TStringList::Compare(const QString& a, const QString& b) const
{
    return a.compare(b, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString TStringList::Get(int index) const
{
    CheckIndex(index);
    return items_[size_t(index)].text;
}

void TStringList::Put(int index, const QString& text)
{
    // New text could break the sorted order, so replacing is refused there. Insert refuses for the
    // same reason, while PutObject is allowed.
    if (sorted_) throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index);
    Changing();
    items_[size_t(index)].text = text;
    Changed();
}

void* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return items_[size_t(index)].object;
}

void TStringList::PutObject(int index, void* object)
{
    CheckIndex(index);
    Changing();
    items_[size_t(index)].object = object;
    Changed();
}

void TStringList::InsertItem(int index, const QString& text, void* object)
{
    Changing();
    items_.insert(items_.begin() + index, Item{text, object});
    Changed();
}

void TStringList::Insert(int index, const QString& text)
{
    if (sorted_) throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index, true);
    InsertItem(index, text, nullptr);
}

int TStringList::Add(const QString& text)
{
    if (!sorted_) {
        InsertItem(Count(), text, nullptr);
        return Count() - 1;
    }
    int index;
    // On a sorted list Find gives the insertion point. dupIgnore returns the existing index
    // without adding, dupError raises, and dupAccept inserts next to the equal items.
    if (Find(text, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) throw EListError(QStringLiteral("String list does not allow duplicates"));
    }
    InsertItem(index, text, nullptr);
    return index;
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

int TStringList::IndexOf(const QString& text) const
{
    // A sorted list searches by Find; otherwise the case rule follows the list's flag, unlike the
    // always case-insensitive base IndexOf.
    if (sorted_) {
        int index;
        return Find(text, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (Compare(items_[size_t(i)].text, text) == 0) return i;
    return -1;
}

void TStringList::SetText(const QString& text) { TStrings::SetText(text); }

void TStringList::Assign(const TStrings& other) { TStrings::Assign(other); }

void TStringList::SetSorted(bool sorted)
{
    if (sorted == sorted_) return;
    // The list is sorted before the flag is set, and turning sorting off keeps the current order.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool c)
{
    if (c == caseSensitive_) return;
    caseSensitive_ = c;
    // Order depends on the comparison, so a sorted list is re-sorted.
    if (sorted_) Sort();
}

// Binary search for the first item not below `text` under Compare, which is both the match and the
// insertion point. Example: in ["a","c","e"], "c" gives 1 and true, and "d" gives 2 and false.
// With dupAccept a match keeps the search going left, so the index lands on the first equal item.
// Otherwise the search stops at the match. The items must already be in Compare order.
bool TStringList::Find(const QString& text, int& index) const
{
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = Compare(items_[size_t(mid)].text, text);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (duplicates_ != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort()
{
    if (Count() < 2) return;
    Changing();
    // A stable sort keeps equal items in their prior order, and objects move with their texts.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
    Changed();
}
