#include "store/table.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <string_view>
#include <thread>

namespace velmara {

namespace {

constexpr int32_t kNullI32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kNullI64 = std::numeric_limits<int64_t>::min();
constexpr int8_t kNullBool = -1;

QString typeName(FieldType t) {
    switch (t) {
        case FieldType::Integer:
            return QStringLiteral("целое число");
        case FieldType::Text:
        case FieldType::Memo:
            return QStringLiteral("текст");
        case FieldType::Money:
            return QStringLiteral("сумма");
        case FieldType::Date:
            return QStringLiteral("дата");
        case FieldType::Boolean:
            return QStringLiteral("да/нет");
        case FieldType::Float:
            return QStringLiteral("число");
    }
    return QString();
}

bool kindMatches(FieldType t, const Value& v) {
    if (v.isNull()) return true;
    switch (t) {
        case FieldType::Integer:
            return v.isInt();
        case FieldType::Text:
        case FieldType::Memo:
            return v.isText();
        case FieldType::Money:
            return v.isMoney();
        case FieldType::Date:
            return v.isDate();
        case FieldType::Boolean:
            return v.isBool();
        case FieldType::Float:
            return v.isReal();
    }
    return false;
}

// Decodes one code point of valid UTF-8 (the arena holds only what
// QString::toUtf8 produced).
inline char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
    unsigned char c = *p++;
    if (c < 0x80) return c;
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : 1;
    char32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra && p < end; ++i)
        cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

inline char32_t foldCodePoint(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    cp = QChar::toCaseFolded(cp);
    if (cp == 0x0451) cp = 0x0435;  // ё sorts and matches as е
    return cp;
}

inline void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A quick hash of a short text, eight bytes at a time.
inline uint64_t quickHash(const char* p, size_t n) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

// Gives every distinct text a number, in order of first appearance.
class TextInterner {
  public:
    // Starts small: texts repeat, and a small table stays in the cache.
    TextInterner() { slots_.assign(1024, Slot{}); }
    uint32_t id(const char* p, uint32_t n) {
        if (distinct.size() * 2 >= slots_.size()) grow();
        const uint64_t h = quickHash(p, n);
        size_t i = h & (slots_.size() - 1);
        for (;;) {
            Slot& s = slots_[i];
            if (s.id == kEmpty) {
                s = Slot{h, static_cast<uint32_t>(distinct.size())};
                distinct.emplace_back(p, n);
                return s.id;
            }
            if (s.hash == h && distinct[s.id].size() == n &&
                std::memcmp(distinct[s.id].data(), p, n) == 0) {
                return s.id;
            }
            i = (i + 1) & (slots_.size() - 1);
        }
    }
    std::vector<std::string_view> distinct;

  private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        uint64_t hash = 0;
        uint32_t id = kEmpty;
    };
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, Slot{});
        for (const Slot& s : old) {
            if (s.id == kEmpty) continue;
            size_t i = s.hash & (slots_.size() - 1);
            while (slots_[i].id != kEmpty)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = s;
        }
    }
    std::vector<Slot> slots_;
};

// Turns the counts of a histogram into the first place of each bucket.
inline void toStarts(uint32_t* counts, size_t buckets) {
    uint32_t sum = 0;
    for (size_t d = 0; d < buckets; ++d) {
        const uint32_t c = counts[d];
        counts[d] = sum;
        sum += c;
    }
}

// Stable LSD radix sort of `rows` by `keys` (same length). Only the bits in
// which some keys differ are sorted on, in as few passes of at most 11 bits
// as they need (a million sums take three passes, dates two).
void radixSort(std::vector<Row>& rows, std::vector<uint64_t>& keys) {
    const size_t n = rows.size();
    if (n < 2) return;
    uint64_t varying = 0;
    for (size_t i = 1; i < n; ++i)
        varying |= keys[i] ^ keys[0];
    if (varying == 0) return;
    const int low = std::countr_zero(varying);
    const int bits = 64 - std::countl_zero(varying) - low;
    const int passes = (bits + 10) / 11;
    const int width = (bits + passes - 1) / passes;
    const uint64_t mask = (uint64_t{1} << width) - 1;
    const size_t buckets = size_t{1} << width;
    std::vector<uint32_t> hist(static_cast<size_t>(passes) * buckets, 0);
    if (bits <= 32) {
        // Key and record in one word: half the memory to move in each pass.
        // The keys' own buffer serves as the second buffer.
        std::vector<uint64_t> packed(n);
        std::vector<uint64_t>& packed2 = keys;
        for (size_t i = 0; i < n; ++i) {
            const uint64_t k = (keys[i] >> low) & 0xFFFFFFFFu;
            packed[i] = (k << 32) | rows[i];  // keys[i] is not read again
            for (int p = 0; p < passes; ++p) {
                ++hist[static_cast<size_t>(p) * buckets + ((k >> (p * width)) & mask)];
            }
        }
        for (int p = 0; p < passes; ++p) {
            uint32_t* pos = hist.data() + static_cast<size_t>(p) * buckets;
            toStarts(pos, buckets);
            const int shift = 32 + p * width;
            for (size_t i = 0; i < n; ++i)
                packed2[pos[(packed[i] >> shift) & mask]++] = packed[i];
            packed.swap(packed2);
        }
        for (size_t i = 0; i < n; ++i)
            rows[i] = static_cast<Row>(packed[i]);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const uint64_t k = keys[i] >> low;
        for (int p = 0; p < passes; ++p)
            ++hist[static_cast<size_t>(p) * buckets + ((k >> (p * width)) & mask)];
    }
    std::vector<Row> rows2(n);
    std::vector<uint64_t> keys2(n);
    for (int p = 0; p < passes; ++p) {
        uint32_t* pos = hist.data() + static_cast<size_t>(p) * buckets;
        toStarts(pos, buckets);
        const int shift = low + p * width;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t at = pos[(keys[i] >> shift) & mask]++;
            rows2[at] = rows[i];
            keys2[at] = keys[i];
        }
        rows.swap(rows2);
        keys.swap(keys2);
    }
}

}  // namespace

std::string foldUtf8(const char* utf8, size_t len) {
    std::string out;
    out.reserve(len);
    auto p = reinterpret_cast<const unsigned char*>(utf8);
    auto end = p + len;
    while (p < end)
        appendUtf8(out, foldCodePoint(nextCodePoint(p, end)));
    return out;
}

// ---------------------------------------------------------------------------

Table::Table(const TableSchema& schema, QObject* parent) : QObject(parent), schema_(schema) {
    cols_.reserve(schema_.fields.size());
    for (const FieldDef& f : schema_.fields)
        cols_.push_back(Column{f.type, {}, {}, {}, {}, {}});
}

Table::~Table() = default;

int Table::field(QStringView fieldName) const {
    int i = schema_.fieldIndex(fieldName);
    if (i < 0) {
        throw FieldError(
            QStringLiteral("В таблице %1 нет поля \"%2\"").arg(schema_.name, fieldName.toString()));
    }
    return i;
}

// ---- Records ---------------------------------------------------------------

std::vector<Row> Table::allRows() const {
    std::vector<Row> out;
    out.reserve(liveCount_);
    for (Row r = 0; r < dead_.size(); ++r) {
        if (!dead_[r]) out.push_back(r);
    }
    return out;
}

std::vector<Row> Table::rowsWhere(int f, const Value& v) const {
    std::vector<Row> out;
    for (Row r = 0; r < dead_.size(); ++r) {
        if (!dead_[r] && value(r, f) == v) out.push_back(r);
    }
    return out;
}

Value Table::value(Row r, int f) const {
    const Column& c = cols_[f];
    switch (c.type) {
        case FieldType::Integer:
            return c.i32[r] == kNullI32 ? Value() : Value(static_cast<int>(c.i32[r]));
        case FieldType::Date:
            return c.i32[r] == kNullI32 ? Value() : Value(QDate::fromJulianDay(c.i32[r]));
        case FieldType::Money:
            return c.i64[r] == kNullI64 ? Value() : Value(Money::fromRaw(c.i64[r]));
        case FieldType::Boolean:
            return c.b8[r] == kNullBool ? Value() : Value(c.b8[r] != 0);
        case FieldType::Float:
            return std::isnan(c.f64[r]) ? Value() : Value(c.f64[r]);
        case FieldType::Text:
        case FieldType::Memo:
            return Value(text(r, f));
    }
    return Value();
}

bool Table::isNull(Row r, int f) const {
    const Column& c = cols_[f];
    switch (c.type) {
        case FieldType::Integer:
        case FieldType::Date:
            return c.i32[r] == kNullI32;
        case FieldType::Money:
            return c.i64[r] == kNullI64;
        case FieldType::Boolean:
            return c.b8[r] == kNullBool;
        case FieldType::Float:
            return std::isnan(c.f64[r]);
        case FieldType::Text:
        case FieldType::Memo:
            return c.txt[r].len == 0;
    }
    return true;
}

std::optional<int32_t> Table::intValue(Row r, int f) const {
    int32_t v = cols_[f].i32[r];
    if (v == kNullI32) return std::nullopt;
    return v;
}

int32_t Table::intOr(Row r, int f, int32_t fallback) const {
    int32_t v = cols_[f].i32[r];
    return v == kNullI32 ? fallback : v;
}

std::optional<Money> Table::moneyValue(Row r, int f) const {
    int64_t v = cols_[f].i64[r];
    if (v == kNullI64) return std::nullopt;
    return Money::fromRaw(v);
}

QDate Table::date(Row r, int f) const {
    int32_t v = cols_[f].i32[r];
    return v == kNullI32 ? QDate() : QDate::fromJulianDay(v);
}

bool Table::boolean(Row r, int f) const {
    return cols_[f].b8[r] == 1;
}

double Table::real(Row r, int f) const {
    double v = cols_[f].f64[r];
    return std::isnan(v) ? 0.0 : v;
}

QString Table::text(Row r, int f) const {
    auto [p, n] = textBytes(r, f);
    return n == 0 ? QString() : QString::fromUtf8(p, n);
}

std::pair<const char*, uint32_t> Table::textBytes(Row r, int f) const {
    const TextRef& t = cols_[f].txt[r];
    if (t.len == 0) return {"", 0};
    return {arena_.data() + t.off, t.len};
}

void Table::checkFits(int f, const Value& v) const {
    if (f < 0 || f >= static_cast<int>(cols_.size())) {
        throw FieldError(QStringLiteral("В таблице %1 нет поля номер %2").arg(schema_.name).arg(f));
    }
    const FieldDef& def = schema_.fields[f];
    if (!kindMatches(def.type, v)) {
        throw FieldError(QStringLiteral("Поле %1 таблицы %2 ожидает значение типа \"%3\"")
                             .arg(def.name, schema_.name, typeName(def.type)));
    }
    if (def.width > 0 && v.isText() && v.toText().size() > def.width) {
        throw FieldError(QStringLiteral("Текст длиннее %1 символов не помещается в поле \"%2\"")
                             .arg(def.width)
                             .arg(def.name));
    }
}

Row Table::appendBlank(uint32_t rid) {
    Row r = static_cast<Row>(rid_.size());
    for (Column& c : cols_) {
        switch (c.type) {
            case FieldType::Integer:
            case FieldType::Date:
                c.i32.push_back(kNullI32);
                break;
            case FieldType::Money:
                c.i64.push_back(kNullI64);
                break;
            case FieldType::Boolean:
                c.b8.push_back(kNullBool);
                break;
            case FieldType::Float:
                c.f64.push_back(std::numeric_limits<double>::quiet_NaN());
                break;
            case FieldType::Text:
            case FieldType::Memo:
                c.txt.push_back(TextRef{});
                break;
        }
    }
    rid_.push_back(rid);
    dead_.push_back(0);
    ++liveCount_;
    if (rid >= nextRid_) nextRid_ = rid + 1;
    return r;
}

void Table::storeValue(Row r, int f, const Value& v) {
    Column& c = cols_[f];
    switch (c.type) {
        case FieldType::Integer:
            c.i32[r] = v.isNull() ? kNullI32 : v.toInt();
            break;
        case FieldType::Date:
            c.i32[r] = v.isNull() ? kNullI32 : static_cast<int32_t>(v.toDate().toJulianDay());
            break;
        case FieldType::Money:
            c.i64[r] = v.isNull() ? kNullI64 : v.toMoney().raw();
            break;
        case FieldType::Boolean:
            c.b8[r] = v.isNull() ? kNullBool : (v.toBool() ? 1 : 0);
            break;
        case FieldType::Float:
            c.f64[r] = v.isNull() ? std::numeric_limits<double>::quiet_NaN() : v.toReal();
            break;
        case FieldType::Text:
        case FieldType::Memo: {
            arenaGarbage_ += c.txt[r].len;
            const QByteArray utf8 = v.toText().toUtf8();
            if (utf8.isEmpty()) {
                c.txt[r] = TextRef{};
            } else {
                c.txt[r] = TextRef{static_cast<uint32_t>(arena_.size()),
                                   static_cast<uint32_t>(utf8.size())};
                arena_.insert(arena_.end(), utf8.begin(), utf8.end());
            }
            break;
        }
    }
}

std::vector<Value> Table::snapshot(Row r) const {
    std::vector<Value> out;
    out.reserve(cols_.size());
    for (int f = 0; f < static_cast<int>(cols_.size()); ++f)
        out.push_back(value(r, f));
    return out;
}

void Table::restore(Row r, const std::vector<Value>& values) {
    for (int f = 0; f < static_cast<int>(values.size()); ++f)
        storeValue(r, f, values[f]);
}

Row Table::insert(const FieldValues& values) {
    for (const auto& [f, v] : values)
        checkFits(f, v);
    Row r = appendBlank(nextRid_);
    for (const auto& [f, v] : values)
        storeValue(r, f, v);
    pending_[r] = PendingEntry{PendingKind::Inserted, {}};
    indexCode(r);
    attach(r);
    if (indexOf(r) >= 0) {
        setCurrentInternal(r, curIdx_);
    } else {
        setCurrentInternal(curRow_, curIdx_);
    }
    notifyReset();
    flush();
    return r;
}

bool Table::affectsPlacement(int f) const {
    if (f == sortField_) return true;
    if (filterOn_) {
        for (const FilterCondition& c : filter_.conditions) {
            if (c.field == f) return true;
        }
    }
    return false;
}

void Table::update(Row r, const FieldValues& values) {
    if (!isLive(r)) return;
    for (const auto& [f, v] : values)
        checkFits(f, v);
    bool placement = false;
    bool changed = false;
    for (const auto& [f, v] : values) {
        if (value(r, f) != v) {
            changed = true;
            if (affectsPlacement(f)) placement = true;
        }
    }
    if (!changed) return;
    if (!pending_.count(r)) pending_[r] = PendingEntry{PendingKind::Updated, snapshot(r)};
    const bool wasCurrent = curRow_ == r;
    const int oldIdx = indexOf(r);
    if (placement) detach(r);
    unindexCode(r);
    for (const auto& [f, v] : values)
        storeValue(r, f, v);
    indexCode(r);
    if (placement) {
        attach(r);
        if (wasCurrent) {
            setCurrentInternal(r, oldIdx);
        } else {
            setCurrentInternal(curRow_, curIdx_);
        }
        notifyReset();
    } else if (oldIdx >= 0) {
        notifyRow(oldIdx);
    }
    flush();
}

void Table::remove(Row r) {
    if (!isLive(r)) return;
    auto it = pending_.find(r);
    if (it == pending_.end()) {
        pending_[r] = PendingEntry{PendingKind::Deleted, snapshot(r)};
    } else if (it->second.kind == PendingKind::Inserted) {
        pending_.erase(it);
    } else {
        it->second.kind = PendingKind::Deleted;
    }
    const int oldIdx = indexOf(r);
    const bool wasCurrent = curRow_ == r;
    detach(r);
    unindexCode(r);
    for (Column& c : cols_) {
        if (c.type == FieldType::Text || c.type == FieldType::Memo) arenaGarbage_ += c.txt[r].len;
    }
    dead_[r] = 1;
    --liveCount_;
    if (wasCurrent) {
        setCurrentInternal(std::nullopt, oldIdx);
    } else {
        setCurrentInternal(curRow_, curIdx_);
    }
    notifyReset();
    flush();
}

void Table::clear() {
    for (Row r = 0; r < dead_.size(); ++r) {
        if (dead_[r]) continue;
        auto it = pending_.find(r);
        if (it == pending_.end()) {
            pending_[r] = PendingEntry{PendingKind::Deleted, snapshot(r)};
        } else if (it->second.kind == PendingKind::Inserted) {
            pending_.erase(it);
        } else {
            it->second.kind = PendingKind::Deleted;
        }
        dead_[r] = 1;
    }
    liveCount_ = 0;
    order_.clear();
    view_.clear();
    codeIndex_.clear();
    setCurrentInternal(std::nullopt, -1);
    notifyReset();
    flush();
}

// ---- Order and view ----------------------------------------------------------

int Table::compareField(Row a, Row b, int f) const {
    const Column& c = cols_[f];
    switch (c.type) {
        case FieldType::Integer:
        case FieldType::Date:
            return (c.i32[a] > c.i32[b]) - (c.i32[a] < c.i32[b]);
        case FieldType::Money:
            return (c.i64[a] > c.i64[b]) - (c.i64[a] < c.i64[b]);
        case FieldType::Boolean:
            return (c.b8[a] > c.b8[b]) - (c.b8[a] < c.b8[b]);
        case FieldType::Float: {
            double x = c.f64[a], y = c.f64[b];
            bool nx = std::isnan(x), ny = std::isnan(y);
            if (nx || ny) return ny - nx;  // empty first
            return (x > y) - (x < y);
        }
        case FieldType::Text:
        case FieldType::Memo: {
            auto [pa, la] = textBytes(a, f);
            auto [pb, lb] = textBytes(b, f);
            std::string fa = foldUtf8(pa, la), fb = foldUtf8(pb, lb);
            int cmp = fa.compare(fb);
            return (cmp > 0) - (cmp < 0);
        }
    }
    return 0;
}

bool Table::lessRow(Row a, Row b) const {
    if (sortField_ >= 0) {
        int c = compareField(a, b, sortField_);
        if (sortDesc_) c = -c;
        if (c != 0) return c < 0;
    }
    return a < b;
}

void Table::rebuildOrder() {
    order_ = allRows();
    if (sortField_ >= 0 && order_.size() > 1) {
        const Column& c = cols_[sortField_];
        const size_t n = order_.size();
        if (c.type == FieldType::Text || c.type == FieldType::Memo) {
            // Notes and names repeat a lot: rank the distinct texts once and
            // sort the records by rank, which is a radix sort of integers.
            // Two halves interned at once, one on each core, then joined.
            std::vector<uint64_t> keys(n);  // first the text's number, then its rank
            const size_t half = n / 2;
            auto intern = [&](TextInterner& in, size_t from, size_t to) {
                for (size_t i = from; i < to; ++i) {
                    auto [p, len] = textBytes(order_[i], sortField_);
                    keys[i] = in.id(p, len);
                }
            };
            TextInterner interner, upper;
            std::thread worker([&] { intern(upper, half, n); });
            intern(interner, 0, half);
            worker.join();
            std::vector<uint32_t> remap(upper.distinct.size());
            for (size_t d = 0; d < upper.distinct.size(); ++d) {
                const std::string_view t = upper.distinct[d];
                remap[d] = interner.id(t.data(), static_cast<uint32_t>(t.size()));
            }
            for (size_t i = half; i < n; ++i)
                keys[i] = remap[keys[i]];
            const std::vector<std::string_view>& distinct = interner.distinct;
            std::vector<std::string> folded(distinct.size());
            for (size_t d = 0; d < distinct.size(); ++d) {
                folded[d] = foldUtf8(distinct[d].data(), distinct[d].size());
            }
            std::vector<uint32_t> byText(distinct.size());
            std::iota(byText.begin(), byText.end(), 0);
            std::sort(byText.begin(), byText.end(),
                      [&](uint32_t a, uint32_t b) { return folded[a] < folded[b]; });
            // Texts that differ only in letter case share a rank.
            std::vector<uint32_t> rank(distinct.size());
            uint32_t r = 0;
            for (size_t k = 0; k < byText.size(); ++k) {
                if (k > 0 && folded[byText[k]] != folded[byText[k - 1]]) ++r;
                rank[byText[k]] = r;
            }
            for (size_t i = 0; i < n; ++i) {
                const uint64_t k = rank[keys[i]];
                keys[i] = sortDesc_ ? (r - k) : k;
            }
            radixSort(order_, keys);
        } else {
            std::vector<uint64_t> keys(n);
            for (size_t i = 0; i < n; ++i) {
                Row r = order_[i];
                uint64_t k = 0;
                switch (c.type) {
                    case FieldType::Integer:
                    case FieldType::Date:
                        k = static_cast<uint32_t>(c.i32[r]) ^ 0x80000000u;
                        break;
                    case FieldType::Money:
                        k = static_cast<uint64_t>(c.i64[r]) ^ (uint64_t{1} << 63);
                        break;
                    case FieldType::Boolean:
                        k = static_cast<uint64_t>(c.b8[r] + 1);
                        break;
                    case FieldType::Float: {
                        double d = c.f64[r];
                        if (std::isnan(d)) {
                            k = 0;
                        } else {
                            uint64_t bits;
                            std::memcpy(&bits, &d, sizeof bits);
                            k = (bits >> 63) ? ~bits : (bits | (uint64_t{1} << 63));
                        }
                        break;
                    }
                    default:
                        break;
                }
                keys[i] = sortDesc_ ? ~k : k;
            }
            radixSort(order_, keys);
        }
    }
    rebuildView();
}

void Table::rebuildView() {
    view_.clear();
    if (!viewIsOrder()) {
        view_.reserve(order_.size() / 8 + 16);
        for (Row r : order_) {
            if (passesFilter(r)) view_.push_back(r);
        }
        view_.shrink_to_fit();
    } else {
        view_.shrink_to_fit();
    }
}

void Table::detach(Row r) {
    auto cmp = [this](Row a, Row b) { return lessRow(a, b); };
    auto it = std::lower_bound(order_.begin(), order_.end(), r, cmp);
    if (it != order_.end() && *it == r) order_.erase(it);
    if (!viewIsOrder()) {
        auto vit = std::lower_bound(view_.begin(), view_.end(), r, cmp);
        if (vit != view_.end() && *vit == r) view_.erase(vit);
    }
}

void Table::attach(Row r) {
    auto cmp = [this](Row a, Row b) { return lessRow(a, b); };
    order_.insert(std::lower_bound(order_.begin(), order_.end(), r, cmp), r);
    if (!viewIsOrder() && passesFilter(r)) {
        view_.insert(std::lower_bound(view_.begin(), view_.end(), r, cmp), r);
    }
}

int Table::count() const {
    return static_cast<int>(view().size());
}

Row Table::rowAt(int index) const {
    return view()[static_cast<size_t>(index)];
}

int Table::indexOf(Row r) const {
    if (!isLive(r)) return -1;
    if (!viewIsOrder() && !passesFilter(r)) return -1;
    const auto& v = view();
    auto it =
        std::lower_bound(v.begin(), v.end(), r, [this](Row a, Row b) { return lessRow(a, b); });
    if (it != v.end() && *it == r) return static_cast<int>(it - v.begin());
    return -1;
}

std::vector<Row> Table::viewRows() const {
    return view();
}

bool Table::passesFilter(Row r) const {
    if (!filterOn_) return true;
    for (const FilterCondition& c : filter_.conditions) {
        const Column& col = cols_[c.field];
        bool eq;
        switch (col.type) {
            case FieldType::Integer:
            case FieldType::Date: {
                int32_t v = col.i32[r];
                eq = v != kNullI32 && v == c.number;
                break;
            }
            case FieldType::Money: {
                int64_t v = col.i64[r];
                eq = v != kNullI64 && v == c.number;
                break;
            }
            case FieldType::Boolean:
                eq = (col.b8[r] == 1 ? 1 : 0) == c.number;
                break;
            case FieldType::Text:
            case FieldType::Memo: {
                const TextRef& t = col.txt[r];
                eq = t.len == static_cast<uint32_t>(c.text.size()) &&
                     (t.len == 0 ||
                      std::memcmp(arena_.data() + t.off, c.text.constData(), t.len) == 0);
                break;
            }
            default:
                eq = false;
        }
        if (eq != c.equal) return false;
    }
    return true;
}

void Table::setFilterText(const QString& expression) {
    CompiledFilter compiled = compileFilter(expression, schema_);
    std::optional<Row> keep = curRow_;
    filterText_ = expression;
    filter_ = std::move(compiled);
    if (filterOn_) {
        rebuildView();
        refreshCursorAfterReset(keep);
        notifyReset();
    }
    flush();
}

void Table::setFilterOn(bool on) {
    if (on == filterOn_) return;
    std::optional<Row> keep = curRow_;
    filterOn_ = on;
    rebuildView();
    refreshCursorAfterReset(keep);
    notifyReset();
    flush();
}

void Table::setFilter(const QString& expression, bool on) {
    CompiledFilter compiled = compileFilter(expression, schema_);
    std::optional<Row> keep = curRow_;
    filterText_ = expression;
    filter_ = std::move(compiled);
    filterOn_ = on;
    rebuildView();
    refreshCursorAfterReset(keep);
    notifyReset();
    flush();
}

void Table::restoreFilter(const FilterState& s) {
    setFilter(s.text, s.on);
}

void Table::setSortName(const QString& name) {
    int f = -1;
    bool desc = false;
    if (!name.isEmpty()) {
        QString fieldName = name;
        if (name.endsWith(QLatin1String("_DESC"), Qt::CaseInsensitive)) {
            fieldName.chop(5);
            desc = true;
        }
        f = field(fieldName);
    }
    std::optional<Row> keep = curRow_;
    sortName_ = name;
    sortField_ = f;
    sortDesc_ = desc;
    rebuildOrder();
    refreshCursorAfterReset(keep);
    notifyReset();
    flush();
}

// ---- Cursor --------------------------------------------------------------

std::optional<Row> Table::currentRow() const {
    if (curIdx_ < 0) return std::nullopt;
    return curRow_;
}

void Table::setCurrentInternal(std::optional<Row> r, int fallbackIndex) {
    const int before = curIdx_;
    const std::optional<Row> beforeRow = curRow_;
    int idx = r ? indexOf(*r) : -1;
    const int n = count();
    if (idx < 0 && n > 0) {
        idx = std::clamp(fallbackIndex, 0, n - 1);
        r = rowAt(idx);
    }
    if (idx < 0) {
        curIdx_ = -1;
        curRow_.reset();
    } else {
        curIdx_ = idx;
        curRow_ = r;
    }
    if (curIdx_ != before || curRow_ != beforeRow) notifyCurrent();
}

void Table::refreshCursorAfterReset(std::optional<Row> keep) {
    // A record that stays in the view stays current; otherwise the first.
    if (keep && indexOf(*keep) >= 0) {
        setCurrentInternal(keep, 0);
    } else {
        setCurrentInternal(std::nullopt, 0);
    }
    updateEdges();
}

void Table::updateEdges() {
    bof_ = curIdx_ <= 0;
    eof_ = curIdx_ < 0 || curIdx_ >= count() - 1;
}

void Table::setCurrentIndex(int index) {
    if (count() == 0) {
        setCurrentInternal(std::nullopt, -1);
        bof_ = eof_ = true;
        flush();
        return;
    }
    index = std::clamp(index, 0, count() - 1);
    setCurrentInternal(rowAt(index), index);
    bof_ = eof_ = false;
    flush();
}

bool Table::setCurrentRow(Row r) {
    int idx = indexOf(r);
    if (idx < 0) return false;
    setCurrentIndex(idx);
    return true;
}

void Table::first() {
    setCurrentIndex(0);
    bof_ = true;
    eof_ = count() == 0;
    flush();
}

void Table::last() {
    setCurrentIndex(count() - 1);
    eof_ = true;
    bof_ = count() == 0;
    flush();
}

void Table::next() {
    if (curIdx_ >= 0 && curIdx_ + 1 < count()) {
        setCurrentIndex(curIdx_ + 1);
    } else {
        eof_ = true;
    }
}

void Table::prior() {
    if (curIdx_ > 0) {
        setCurrentIndex(curIdx_ - 1);
    } else {
        bof_ = true;
    }
}

bool Table::locate(int f, const Value& v) {
    const Column& c = cols_[f];
    const auto& rows = view();
    if (c.type == FieldType::Text || c.type == FieldType::Memo) {
        const QByteArray needleUtf8 = v.toText().toUtf8();
        const std::string needle = foldUtf8(needleUtf8.constData(), needleUtf8.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            auto [p, len] = textBytes(rows[i], f);
            // Fold only as much of the record's text as the needle needs.
            auto q = reinterpret_cast<const unsigned char*>(p);
            auto end = q + len;
            std::string folded;
            while (q < end && folded.size() < needle.size()) {
                appendUtf8(folded, foldCodePoint(nextCodePoint(q, end)));
            }
            if (folded.size() >= needle.size() && folded.compare(0, needle.size(), needle) == 0) {
                setCurrentIndex(static_cast<int>(i));
                return true;
            }
        }
        return false;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (value(rows[i], f) == v) {
            setCurrentIndex(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// ---- Codes -----------------------------------------------------------------

void Table::indexCode(Row r) {
    if (!schema_.indexCodes) return;
    int32_t code = cols_[0].i32[r];
    if (code == kNullI32) return;
    auto [it, inserted] = codeIndex_.emplace(code, r);
    if (!inserted && r < it->second) it->second = r;
}

void Table::unindexCode(Row r) {
    if (!schema_.indexCodes) return;
    int32_t code = cols_[0].i32[r];
    auto it = codeIndex_.find(code);
    if (it == codeIndex_.end() || it->second != r) return;
    codeIndex_.erase(it);
    // Another live record with the same code (only in damaged data) takes over.
    for (Row o = 0; o < dead_.size(); ++o) {
        if (o != r && !dead_[o] && cols_[0].i32[o] == code) {
            codeIndex_[code] = o;
            break;
        }
    }
}

void Table::rebuildCodeIndex() {
    codeIndex_.clear();
    if (!schema_.indexCodes) return;
    for (Row r = 0; r < dead_.size(); ++r) {
        if (!dead_[r]) indexCode(r);
    }
}

std::optional<Row> Table::findCode(int32_t code) const {
    if (!schema_.hasCode) return std::nullopt;
    if (schema_.indexCodes) {
        auto it = codeIndex_.find(code);
        if (it == codeIndex_.end()) return std::nullopt;
        return it->second;
    }
    const auto& codes = cols_[0].i32;
    for (Row r = 0; r < dead_.size(); ++r) {
        if (!dead_[r] && codes[r] == code) return r;
    }
    return std::nullopt;
}

int32_t Table::maxCode() const {
    if (!schema_.hasCode) return 0;
    int32_t best = 0;
    bool any = false;
    const auto& codes = cols_[0].i32;
    for (Row r = 0; r < dead_.size(); ++r) {
        if (dead_[r] || codes[r] == kNullI32) continue;
        if (!any || codes[r] > best) best = codes[r];
        any = true;
    }
    return any ? best : 0;
}

// ---- Display link ----------------------------------------------------------

void Table::disableControls() {
    ++displayOff_;
}

void Table::enableControls() {
    if (displayOff_ == 0) return;
    if (--displayOff_ > 0) return;
    if (missedReset_) {
        missedReset_ = false;
        emit contentReset();
    }
    if (missedCurrent_) {
        missedCurrent_ = false;
        emit currentChanged(curIdx_);
    }
}

void Table::notifyReset() {
    updateEdges();
    resetQueued_ = true;
}

void Table::notifyRow(int index) {
    if (displayOff_ > 0) {
        missedReset_ = true;
        return;
    }
    if (!resetQueued_) emit rowChanged(index);
}

void Table::notifyCurrent() {
    currentQueued_ = true;
}

void Table::flush() {
    const bool reset = resetQueued_;
    const bool current = currentQueued_ || resetQueued_;
    resetQueued_ = currentQueued_ = false;
    if (displayOff_ > 0) {
        missedReset_ = missedReset_ || reset;
        missedCurrent_ = missedCurrent_ || current;
        return;
    }
    if (reset) emit contentReset();
    if (current) emit currentChanged(curIdx_);
}

// ---- Durable changes -------------------------------------------------------

std::vector<Table::Change> Table::pendingChanges() const {
    std::vector<Change> out;
    out.reserve(pending_.size());
    for (const auto& [r, e] : pending_) {
        out.push_back(Change{
            r, rid_[r], e.kind == PendingKind::Deleted ? ChangeKind::Delete : ChangeKind::Upsert});
    }
    std::sort(out.begin(), out.end(),
              [](const Change& a, const Change& b) { return a.row < b.row; });
    return out;
}

void Table::acceptChanges() {
    pending_.clear();
    maybeCompact();
}

void Table::rollbackChanges() {
    if (pending_.empty()) return;
    const std::optional<Row> keep = curRow_;
    for (auto& [r, e] : pending_) {
        switch (e.kind) {
            case PendingKind::Inserted:
                if (!dead_[r]) {
                    dead_[r] = 1;
                    --liveCount_;
                }
                break;
            case PendingKind::Updated:
                restore(r, e.before);
                break;
            case PendingKind::Deleted:
                restore(r, e.before);
                if (dead_[r]) {
                    dead_[r] = 0;
                    ++liveCount_;
                }
                break;
        }
    }
    pending_.clear();
    rebuildCodeIndex();
    rebuildOrder();
    refreshCursorAfterReset(keep && isLive(*keep) ? keep : std::nullopt);
    maybeCompact();
    notifyReset();
    flush();
}

void Table::maybeCompact() {
    if (!pending_.empty()) return;
    const size_t dead = dead_.size() - liveCount_;
    if (dead > 0 && (dead * 4 > liveCount_ || dead_.size() < 4096)) {
        compact();
    } else if (arenaGarbage_ > (1u << 20) && arenaGarbage_ * 2 > arena_.size()) {
        compact();
    }
}

void Table::compact() {
    const size_t oldSize = dead_.size();
    std::vector<uint32_t> newIndex(oldSize, UINT32_MAX);
    uint32_t n = 0;
    for (Row r = 0; r < oldSize; ++r) {
        if (!dead_[r]) newIndex[r] = n++;
    }
    std::vector<char> arena;
    arena.reserve(arena_.size() - std::min(arena_.size(), arenaGarbage_));
    for (Column& c : cols_) {
        switch (c.type) {
            case FieldType::Integer:
            case FieldType::Date: {
                std::vector<int32_t> v;
                v.reserve(n);
                for (Row r = 0; r < oldSize; ++r) {
                    if (!dead_[r]) v.push_back(c.i32[r]);
                }
                c.i32.swap(v);
                break;
            }
            case FieldType::Money: {
                std::vector<int64_t> v;
                v.reserve(n);
                for (Row r = 0; r < oldSize; ++r) {
                    if (!dead_[r]) v.push_back(c.i64[r]);
                }
                c.i64.swap(v);
                break;
            }
            case FieldType::Boolean: {
                std::vector<int8_t> v;
                v.reserve(n);
                for (Row r = 0; r < oldSize; ++r) {
                    if (!dead_[r]) v.push_back(c.b8[r]);
                }
                c.b8.swap(v);
                break;
            }
            case FieldType::Float: {
                std::vector<double> v;
                v.reserve(n);
                for (Row r = 0; r < oldSize; ++r) {
                    if (!dead_[r]) v.push_back(c.f64[r]);
                }
                c.f64.swap(v);
                break;
            }
            case FieldType::Text:
            case FieldType::Memo: {
                std::vector<TextRef> v;
                v.reserve(n);
                for (Row r = 0; r < oldSize; ++r) {
                    if (dead_[r]) continue;
                    TextRef t = c.txt[r];
                    if (t.len > 0) {
                        TextRef moved{static_cast<uint32_t>(arena.size()), t.len};
                        arena.insert(arena.end(), arena_.begin() + t.off,
                                     arena_.begin() + t.off + t.len);
                        t = moved;
                    }
                    v.push_back(t);
                }
                c.txt.swap(v);
                break;
            }
        }
    }
    arena_.swap(arena);
    arenaGarbage_ = 0;
    std::vector<uint32_t> rids;
    rids.reserve(n);
    for (Row r = 0; r < oldSize; ++r) {
        if (!dead_[r]) rids.push_back(rid_[r]);
    }
    rid_.swap(rids);
    dead_.assign(n, 0);
    for (Row& r : order_)
        r = newIndex[r];
    for (Row& r : view_)
        r = newIndex[r];
    if (curRow_)
        curRow_ = newIndex[*curRow_] == UINT32_MAX ? std::nullopt
                                                   : std::optional<Row>(newIndex[*curRow_]);
    rebuildCodeIndex();
}

// ---- Loading -----------------------------------------------------------------

void Table::loadBegin(size_t expectedRows) {
    for (Column& c : cols_) {
        c.i32.clear();
        c.i64.clear();
        c.b8.clear();
        c.f64.clear();
        c.txt.clear();
        switch (c.type) {
            case FieldType::Integer:
            case FieldType::Date:
                c.i32.reserve(expectedRows);
                break;
            case FieldType::Money:
                c.i64.reserve(expectedRows);
                break;
            case FieldType::Boolean:
                c.b8.reserve(expectedRows);
                break;
            case FieldType::Float:
                c.f64.reserve(expectedRows);
                break;
            case FieldType::Text:
            case FieldType::Memo:
                c.txt.reserve(expectedRows);
                break;
        }
    }
    arena_.clear();
    arenaGarbage_ = 0;
    rid_.clear();
    rid_.reserve(expectedRows);
    dead_.clear();
    dead_.reserve(expectedRows);
    liveCount_ = 0;
    nextRid_ = 1;
    pending_.clear();
    codeIndex_.clear();
    order_.clear();
    view_.clear();
    curRow_.reset();
    curIdx_ = -1;
}

void Table::loadAppendPart(Table& part) {
    const uint32_t shift = static_cast<uint32_t>(arena_.size());
    for (size_t f = 0; f < cols_.size(); ++f) {
        Column& c = cols_[f];
        Column& p = part.cols_[f];
        c.i32.insert(c.i32.end(), p.i32.begin(), p.i32.end());
        c.i64.insert(c.i64.end(), p.i64.begin(), p.i64.end());
        c.b8.insert(c.b8.end(), p.b8.begin(), p.b8.end());
        c.f64.insert(c.f64.end(), p.f64.begin(), p.f64.end());
        const size_t at = c.txt.size();
        c.txt.insert(c.txt.end(), p.txt.begin(), p.txt.end());
        for (size_t i = at; i < c.txt.size(); ++i) {
            if (c.txt[i].len) c.txt[i].off += shift;
        }
    }
    arena_.insert(arena_.end(), part.arena_.begin(), part.arena_.end());
    rid_.insert(rid_.end(), part.rid_.begin(), part.rid_.end());
    dead_.insert(dead_.end(), part.dead_.begin(), part.dead_.end());
    liveCount_ += part.liveCount_;
    nextRid_ = std::max(nextRid_, part.nextRid_);
    part.loadBegin(0);
}

void Table::loadEnd() {
    arena_.shrink_to_fit();
    rebuildCodeIndex();
    rebuildOrder();
    refreshCursorAfterReset(std::nullopt);
    notifyReset();
    flush();
}

void Table::renumberRids() {
    uint32_t next = 1;
    for (Row r = 0; r < dead_.size(); ++r) {
        if (!dead_[r]) rid_[r] = next++;
    }
    nextRid_ = next;
}

std::unique_ptr<Table> Table::clone(QObject* parent) const {
    auto t = std::make_unique<Table>(schema_, parent);
    t->loadBegin(liveCount_);
    for (Row r = 0; r < dead_.size(); ++r) {
        if (dead_[r]) continue;
        Row n = t->loadAppend(rid_[r]);
        for (int f = 0; f < static_cast<int>(cols_.size()); ++f) {
            const Column& c = cols_[f];
            Column& d = t->cols_[f];
            switch (c.type) {
                case FieldType::Integer:
                case FieldType::Date:
                    d.i32[n] = c.i32[r];
                    break;
                case FieldType::Money:
                    d.i64[n] = c.i64[r];
                    break;
                case FieldType::Boolean:
                    d.b8[n] = c.b8[r];
                    break;
                case FieldType::Float:
                    d.f64[n] = c.f64[r];
                    break;
                case FieldType::Text:
                case FieldType::Memo: {
                    auto [p, len] = textBytes(r, f);
                    t->loadText(n, f, p, len);
                    break;
                }
            }
        }
    }
    t->loadEnd();
    return t;
}

size_t Table::memoryBytes() const {
    size_t total = arena_.capacity() + rid_.capacity() * sizeof(uint32_t) + dead_.capacity() +
                   order_.capacity() * sizeof(Row) + view_.capacity() * sizeof(Row);
    for (const Column& c : cols_) {
        total += c.i32.capacity() * 4 + c.i64.capacity() * 8 + c.f64.capacity() * 8 +
                 c.b8.capacity() + c.txt.capacity() * sizeof(TextRef);
    }
    total += codeIndex_.size() * 32;
    return total;
}

}  // namespace velmara
