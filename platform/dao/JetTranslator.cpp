/*
 * Translates Jet SQL into SQLite SQL through a SqliteDialect, resolving names against a Catalog of
 * stored tables and saved queries. Translate parses one statement, declares its parameters, loads
 * every saved query it reads (recursively, refusing cycles), then builds the SELECT, DELETE,
 * UPDATE or INSERT text. Saved queries are translated once each, cached, and inlined as subqueries
 * in FROM lists, sometimes filtered or read per outer row. Each expression is emitted as a Typed
 * record that carries its SQL along with what Jet knows of its type, aggregate use and grouping,
 * and callers use that to choose conversions, collations and result column types. Criteria,
 * GroupCriteria and Sort translate filter and sort text against known result columns, where
 * unknown names raise instead of becoming parameters.
 */
#include "platform/dao/JetTranslator.h"

#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/JetFunctions.h"
#include "platform/dao/JetParser.h"
#include "platform/dao/SqliteDialect.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>

#include <map>
#include <optional>

namespace jet {

namespace {

// Text, Memo and Char count as text; the flag decides where a text collation is applied and where
// text is converted to a number for a comparison.
bool IsTextType(int t)
{
    return t == dao::dbText || t == dao::dbMemo || t == dao::dbChar;
}

// Dates and times count as numeric here, so a text compared with a date goes through ToNumber like
// a text compared with any number.
bool IsNumericType(int t)
{
    switch (t) {
    case dao::dbBoolean: case dao::dbByte: case dao::dbInteger: case dao::dbLong: case dao::dbCurrency:
    case dao::dbSingle: case dao::dbDouble: case dao::dbDate: case dao::dbBigInt: case dao::dbNumeric:
    case dao::dbDecimal: case dao::dbFloat: case dao::dbTime: case dao::dbTimeStamp:
        return true;
    default:
        return false;
    }
}

// Used by ArithmeticType: with + or -, a date operand makes the result a date, and two dates
// subtracted make a Double.
bool IsDateType(int t)
{
    return t == dao::dbDate || t == dao::dbTime || t == dao::dbTimeStamp;
}

// Jet widens arithmetic along Byte < Integer < Long < Currency < Single < Double; text and
// unknown values take part as Double.
int Rank(int t)
{
    // Boolean ranks with Integer and BigInt with Long; the default covers Double, dates, text and
    // the unknown type 0, all at rank 6.
    switch (t) {
    case dao::dbByte: return 1;
    case dao::dbBoolean: case dao::dbInteger: return 2;
    case dao::dbLong: case dao::dbBigInt: return 3;
    case dao::dbCurrency: return 4;
    case dao::dbSingle: return 5;
    default: return 6;
    }
}

// Inverse of Rank for ranks 1 to 6, giving the widest type of that rank; the argument must lie in
// 0..6, and slot 0 holds Double. Example: Integer (2) against Long (3) takes max 3, which maps to
// dbLong.
int TypeOfRank(int rank)
{
    static const int kTypes[] = {dao::dbDouble, dao::dbByte, dao::dbInteger, dao::dbLong,
                                 dao::dbCurrency, dao::dbSingle, dao::dbDouble};
    return kTypes[rank];
}

// Jet names match regardless of case, so every name lookup in this file goes through this
// comparison.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The case-folded form is the key of the loading, queries and translated maps, so a saved query
// written in any case is loaded and translated once.
QString Key(const QString& name)
{
    return name.toCaseFolded();
}

// Every failure in this file leaves through here as an EDaoError with a dao error number; being
// noreturn, callers need no value after it.
[[noreturn]] void Raise(int number, const QString& text)
{
    throw EDaoError(number, text);
}

// A source of rows in a FROM list: a stored table, a saved query, or, for a filter, the
// columns of a result.
struct Source {
    QString name;    // what a qualifier names
    QString quoted;  // as the SQL names it
    QString query;   // the saved query read, when it is one
    // Set for a stored table; null for a saved query or filter columns, whose columns are then
    // read from the columns vector.
    const TableInfo* table = nullptr;
    // A saved query's result columns, or a filter's; a column with a non-empty groupSql is a
    // grouping column of that query.
    std::vector<ResultColumn> columns;
    bool bare = false;  // columns written without a qualifier
    bool grouping = false;  // bare columns written as their grouping expression
    // A grouped query left-joined on its one free grouping column: not joined, each column read
    // for the row at hand by "(SELECT <name>.<column>" + correlatedFrom.
    QString correlatedFrom;
};

// An emitted expression with what Jet knows of its value.
struct Typed {
    QString sql;
    // A dao type constant; 0 means nothing is known, as for an undeclared parameter, and is
    // treated like text by Rank and as Text of size 255 in a result column.
    int type = 0;
    int size = 0;
    // Copied from the column's counter flag; IsRowKey and result column counters depend on it.
    bool counter = false;
    QString format;
    bool condition = false;  // an SQLite truth value (1/0), not a Jet value
    bool aggregate = false;
    bool nullLiteral = false;
    // Set for numeric literals and their negations; Divide is told when the divisor is a constant
    // other than zero.
    bool constant = false;
    double constValue = 0;
    bool storedColumn = false;  // a column of a stored table, as it is
    int source = -1;            // a column as it is: its source
    QString column;             // and its name there
    // The Jet text of a column outside any aggregate whose SQL is not a GROUP BY item;
    // CheckGrouped raises with it.
    QString ungrouped;          // a column outside any aggregate and not grouped
};

// The clause decides where SELECT aliases may be read and where aggregates are refused.
enum class Clause { Select, Where, On, GroupBy, Having, OrderBy, Criteria, Values };

// One SELECT item; a star item is replaced by one synthesized Name expression per column, with no
// alias.
struct ItemView {
    const Expr* expr = nullptr;
    QString alias;
};

// Name-resolution state for one SELECT, one action statement or one filter.
struct Scope {
    std::vector<Source> sources;
    std::vector<ItemView> items;
    // One flag per item, set while that item's expression is being emitted, so an alias that
    // reaches itself raises a circular reference.
    std::vector<char> expanding;
    bool aggregateQuery = false;
    // The emitted SQL of each GROUP BY item; an expression whose SQL is in it counts as grouped.
    QSet<QString> groupSql;
    // Greater than zero while an aggregate's argument is emitted: columns there are not ungrouped,
    // and a nested aggregate raises.
    int aggregateDepth = 0;
    // False in filter scopes, where a name that is no column raises instead of becoming a
    // parameter.
    bool allowParameters = true;
    bool namesUngrouped = false;  // a grouping scope met a column that is no grouping expression
    // A grouped query left-joined on its grouping key is read for each row (CorrelatedFrom) when
    // the rows are picked by a condition, or are not grouped and so come one by one; a grouping
    // of every row reads it whole, once, which suits SQLite's sort or a pass in key order.
    bool readPerRow = false;
    bool wholeForPicked = false;  // such a join was read whole here
    // While the result columns are made: the stored columns they read, each once.
    QStringList* readColumns = nullptr;
};

struct SelectResult {
    QString sql;
    std::vector<ResultColumn> columns;
    // True only for one stored table with no grouping and no DISTINCT, which allows keyed reads
    // and updatable columns.
    bool singleTable = false;
    QString itemsSql, fromSql, tailSql;  // tail: WHERE .. ORDER BY .. LIMIT
    QString headSql;                     // SELECT .. FROM ..
    QString whereSql;                    // the WHERE condition alone
    QString groupTailSql;                // a grouped SELECT's tail after its WHERE
    QString pickedHeadSql, pickedWhereSql, pickedGroupTailSql;  // GroupedSelect's form for picked rows
    bool readsPerRow = false, pickedReadsPerRow = false;        // and GroupedSelect's flags
    QString tableFromSql;                // the table with its alias, for the by-key select
    // The dialect's row key expression for the single table.
    QString rowKey;
    QStringList readColumns;             // the stored columns the result columns read
};

// Any call counts, aggregates included; GroupCriteria and GroupedSourceOfTerm leave such
// expressions alone.
bool CallsFunction(const Expr& e)
{
    if (e.kind == Expr::Kind::Call)
        return true;
    for (const auto& a : e.args)
        if (CallsFunction(*a))
            return true;
    return false;
}

// A call is an aggregate exactly when the dialect maps its name to an aggregate function.
bool ContainsAggregate(const Expr& e, const SqliteDialect& dialect)
{
    if (e.kind == Expr::Kind::Call && !dialect.Aggregate(e.op).isEmpty())
        return true;
    for (const auto& a : e.args)
        if (ContainsAggregate(*a, dialect))
            return true;
    return false;
}

// Keeps the first ungrouped column met, so the error names the earliest offending column of the
// expression.
void Absorb(Typed& into, const Typed& child)
{
    into.aggregate = into.aggregate || child.aggregate;
    if (into.ungrouped.isEmpty())
        into.ungrouped = child.ungrouped;
}

// Example: Date - Date gives Double and Date + Long gives Date; otherwise the wider rank wins, so
// Integer * Single gives Single. A Null literal ranks 0, so Null + Integer gives Integer, and the
// floor of 1 keeps Null + Null at Byte rather than reading slot 0.
int ArithmeticType(const QString& op, const Typed& l, const Typed& r)
{
    if (op == QLatin1String("+") || op == QLatin1String("-")) {
        const bool ld = IsDateType(l.type), rd = IsDateType(r.type);
        if (ld && rd)
            return op == QLatin1String("-") ? dao::dbDouble : dao::dbDate;
        if (ld || rd)
            return dao::dbDate;
    }
    const int lr = l.nullLiteral ? 0 : Rank(l.type);
    const int rr = r.nullLiteral ? 0 : Rank(r.type);
    return TypeOfRank(std::max(std::max(lr, rr), 1));
}

}  // namespace

// State shared by everything one translator translates; params, queries, translated and
// synthesized persist across calls.
struct JetTranslator::Impl {
    Impl(const Catalog& c, const SqliteDialect& d) : catalog(c), dialect(d) {}

    const Catalog& catalog;
    const SqliteDialect& dialect;
    // The statement's parameters; the one at index i is written as ?i+1.
    std::vector<Parameter> params;
    // Folded names of the saved queries being loaded, innermost last, used to detect a query that
    // reads itself.
    std::vector<QString> loading;
    std::map<QString, std::unique_ptr<JetStatement>> queries;
    std::map<QString, SelectResult> translated;
    // Owns the Name expressions ExpandItems makes, so the ItemView pointers into them stay valid.
    std::vector<ExprPtr> synthesized;
    // Where literal values of a criteria go to be bound; null: written into the SQL.
    std::vector<TVariant>* bound = nullptr;
    // The number of the first bound value; later ones follow on from it.
    int firstBound = 1;
    // The current depth of Emit, checked against kMaxExprHeight.
    int emitDepth = 0;

    // ---- parameters and saved queries ------------------------------------------------------

    void Declare(const std::vector<ParamDecl>& decls)
    {
        // Declarations are added in order, skipping names already known in any case, so the first
        // declaration keeps its type and position. Example: PARAMETERS [A] Long, [a] Text gives
        // one parameter A of type Long at ?1.
        for (const ParamDecl& d : decls) {
            bool known = false;
            for (const Parameter& p : params)
                known = known || SameName(p.name, d.name);
            if (!known)
                params.push_back(Parameter{d.name, d.type});
        }
    }

    // A name is looked up case-insensitively and, when new, appended with the unknown type 0; the
    // same name used twice reuses its slot. Example: with A and B declared, the name c is appended
    // third and written ?3.
    Typed EmitParameter(const QString& name)
    {
        size_t i = 0;
        while (i < params.size() && !SameName(params[i].name, name))
            ++i;
        if (i == params.size())
            params.push_back(Parameter{name, 0});
        Typed t;
        t.sql = QStringLiteral("?%1").arg(i + 1);
        t.type = params[i].type;
        return t;
    }

    // Joins are walked on both sides; a stored table needs nothing, and a saved query is parsed
    // and its own sources loaded before it is stored.
    void LoadRef(const TableRef& ref)
    {
        if (ref.isJoin) {
            LoadRef(*ref.left);
            LoadRef(*ref.right);
            return;
        }
        if (catalog.FindTable(ref.name))
            return;
        const QString key = Key(ref.name);
        // The key is pushed before the query's sources load, so Q1 reading Q2 reading Q1 finds Q1
        // still open and raises.
        for (const QString& open : loading)
            if (open == key)
                Raise(dao::errCircularReference, QCoreApplication::translate("Dao", "Circular reference caused by '%1'.").arg(ref.name));
        // A query finished loading is stored under its key; one still loading is not yet stored,
        // which is why the cycle check comes first.
        if (queries.count(key))
            return;
        const std::optional<QString> text = catalog.FindQuery(ref.name);
        if (!text)
            Raise(dao::errCannotOpenTable,
                  QCoreApplication::translate("Dao", "The database engine cannot find the input table or query '%1'. Make sure it "
                                                     "exists and that its name is spelled correctly.")
                      .arg(ref.name));
        auto stmt = std::make_unique<JetStatement>(JetParser(*text).ParseStatement());
        // Only a SELECT yields rows, so a saved action query cannot be read as a source.
        if (stmt->kind != StmtKind::Select)
            Raise(dao::errCannotOpenTable,
                  QCoreApplication::translate("Dao", "The query '%1' is an action query and cannot be read as rows.").arg(ref.name));
        loading.push_back(key);
        Declare(stmt->parameters);
        LoadStatement(*stmt);
        loading.pop_back();
        // Stored only after its dependencies, so each stored query's sources are all loaded too.
        queries[key] = std::move(stmt);
    }

    void LoadSelect(const SelectStmt& select)
    {
        for (const auto& ref : select.from)
            LoadRef(*ref);
    }

    void LoadStatement(const JetStatement& stmt)
    {
        if (stmt.select)
            LoadSelect(*stmt.select);
    }

    // Translates a loaded saved query on first use and caches the result by folded name.
    // queries.at throws for a query not loaded, so LoadRef must have run first, as Translate does.
    // The returned reference stays valid because std::map does not move its nodes.
    const SelectResult& QueryResult(const QString& name)
    {
        const QString key = Key(name);
        auto found = translated.find(key);
        if (found != translated.end())
            return found->second;
        SelectResult r = TranslateSelect(*queries.at(key)->select);
        return translated.emplace(key, std::move(r)).first->second;
    }

    // ---- names -----------------------------------------------------------------------------

    int FindAlias(const Scope& s, const QString& name) const
    {
        // The first item whose non-empty alias matches wins.
        for (size_t i = 0; i < s.items.size(); ++i)
            if (!s.items[i].alias.isEmpty() && SameName(s.items[i].alias, name))
                return int(i);
        return -1;
    }

    // Expands an alias by emitting its item's expression again in this scope, wrapped in
    // parentheses so it keeps its precedence inside the expression that uses it.
    Typed EmitAlias(int index, Scope& s)
    {
        // Reached when an alias leads back to an item whose expansion is under way, for instance
        // the item x + 1 AS x.
        if (s.expanding[size_t(index)])
            Raise(dao::errCircularReference,
                  QCoreApplication::translate("Dao", "Circular reference caused by alias '%1' in query definition's SELECT list.")
                      .arg(s.items[size_t(index)].alias));
        s.expanding[size_t(index)] = 1;
        Typed t = EmitValue(*s.items[size_t(index)].expr, s, Clause::Select);
        s.expanding[size_t(index)] = 0;
        t.sql = QLatin1Char('(') + t.sql + u')';
        return t;
    }

    // Searches every source; a matching qualifier picks the source, and a match in more than one
    // source is ambiguous.
    std::optional<Typed> FindColumn(Scope& s, const Expr& e)
    {
        std::optional<Typed> found;
        int matches = 0;
        for (size_t i = 0; i < s.sources.size(); ++i) {
            const Source& src = s.sources[i];
            QString wanted = e.name;
            // A bare source also takes a qualified name: first as one column literally named
            // "qualifier.name", then as the plain name.
            if (!e.qualifier.isEmpty() && !SameName(src.name, e.qualifier)) {
                if (!src.bare)
                    continue;
                wanted = e.qualifier + u'.' + e.name;  // a result column Jet named "table.column"
            }
            Typed t;
            bool hit = false;
            if (src.table) {
                for (const ColumnInfo& c : src.table->columns) {
                    if (SameName(c.name, wanted)) {
                        t.column = c.name;
                        t.type = c.type;
                        t.size = c.size;
                        t.counter = c.counter;
                        t.format = c.format;
                        t.storedColumn = true;
                        hit = true;
                        break;
                    }
                }
            } else {
                // Pass 0 looks for the wanted name; pass 1, only for bare sources given a
                // qualifier, looks for the plain name. Example: T.x over a bare source finds a
                // column "T.x" if there is one, else x.
                for (int pass = 0; pass < 2 && !hit; ++pass) {
                    for (const ResultColumn& c : src.columns) {
                        if (SameName(c.name, wanted)) {
                            t.column = c.name;
                            t.type = c.type;
                            t.size = c.size;
                            t.counter = c.counter;
                            t.format = c.format;
                            // Naming a non-grouping column of a grouping source marks the scope,
                            // so GroupCriteria knows the filter cannot go before grouping; marked
                            // as stored, the column then gets no extra conversion or collation.
                            if (src.grouping) {
                                s.namesUngrouped = s.namesUngrouped || c.groupSql.isEmpty();
                                t.storedColumn = true;
                            }
                            hit = true;
                            break;
                        }
                    }
                    if (!src.bare || wanted == e.name)
                        break;
                    wanted = e.name;
                }
            }
            if (!hit)
                continue;
            t.source = int(i);
            // Bare sources are filter columns, written without a qualifier; others are written as
            // source.column.
            t.sql = src.bare ? dialect.QuoteIdentifier(t.column) : src.quoted + u'.' + dialect.QuoteIdentifier(t.column);
            // In a grouping source the column is replaced by its grouping expression, so a filter
            // can apply before the query groups its rows.
            if (src.grouping)
                for (const ResultColumn& c : src.columns)
                    if (SameName(c.name, t.column) && !c.groupSql.isEmpty())
                        t.sql = c.groupSql;
            // The column is read through a subquery opened here and closed by the text
            // CorrelatedFrom made.
            if (!src.correlatedFrom.isEmpty())
                t.sql = QStringLiteral("(SELECT ") + src.quoted + u'.' + dialect.QuoteIdentifier(t.column) + src.correlatedFrom;
            // Only stored-table columns are recorded, each SQL text once, and only while result
            // columns are being made.
            if (s.readColumns && src.table && !s.readColumns->contains(t.sql))
                s.readColumns->append(t.sql);
            // Only sources that actually have the column count toward ambiguity.
            if (++matches > 1)
                Raise(dao::errAmbiguousField,
                      QCoreApplication::translate("Dao", "The specified field '%1' could refer to more than one table listed in the "
                                                         "FROM clause of your SQL statement.")
                          .arg(ExprText(e)));
            found = t;
        }
        // In an aggregate query outside any aggregate, a column that is no GROUP BY item is
        // remembered as ungrouped by its Jet text.
        if (found && s.aggregateQuery && s.aggregateDepth == 0 && !s.groupSql.contains(found->sql))
            found->ungrouped = ExprText(e);
        return found;
    }

    Typed EmitName(const Expr& e, Scope& s, Clause c)
    {
        // In SELECT an unqualified alias is tried before columns, so it shadows a column of the
        // same name.
        if (c == Clause::Select && e.qualifier.isEmpty())
            if (const int i = FindAlias(s, e.name); i >= 0)
                return EmitAlias(i, s);
        if (auto column = FindColumn(s, e))
            return *column;
        // In HAVING and ORDER BY a column wins over an alias of the same name; WHERE and GROUP BY
        // never see aliases.
        if ((c == Clause::Having || c == Clause::OrderBy) && e.qualifier.isEmpty())
            if (const int i = FindAlias(s, e.name); i >= 0)
                return EmitAlias(i, s);
        if (!s.allowParameters)
            Raise(dao::errUnknownName,
                  QCoreApplication::translate("Dao", "The database engine does not recognize '%1' as a valid field name or expression.")
                      .arg(ExprText(e)));
        // Any other name becomes a parameter, so WHERE Total > 5 with Total only an alias makes a
        // parameter named Total.
        return EmitParameter(e.qualifier.isEmpty() ? e.name : e.qualifier + u'.' + e.name);
    }

    // ---- expressions -----------------------------------------------------------------------

    Typed Emit(const Expr& e, Scope& s, Clause c)
    {
        // Aliases expand into the expression that uses them, so the tree the parser bounded
        // can still grow here.
        if (emitDepth >= kMaxExprHeight)
            RaiseTooDeep(e.position);
        ++emitDepth;
        // The guard also restores the depth when an exception leaves the emit.
        const auto leave = qScopeGuard([this] { --emitDepth; });
        Typed t = EmitNode(e, s, c);
        // An expression that is itself a GROUP BY item, such as Year(d) grouped by Year(d), is
        // grouped even if its columns are not; plain columns were already judged by FindColumn.
        if (!t.ungrouped.isEmpty() && t.source < 0 && s.groupSql.contains(t.sql))
            t.ungrouped.clear();
        return t;
    }

    // Where a Jet value is needed, a SQLite truth value is turned into one through TruthAsValue
    // and typed Boolean.
    Typed EmitValue(const Expr& e, Scope& s, Clause c)
    {
        Typed t = Emit(e, s, c);
        if (t.condition) {
            t.sql = dialect.TruthAsValue(t.sql);
            t.condition = false;
            t.type = dao::dbBoolean;
        }
        return t;
    }

    // The SQL stays as emitted; the flag records that it is read as a SQLite truth value.
    Typed EmitCondition(const Expr& e, Scope& s, Clause c)
    {
        Typed t = Emit(e, s, c);
        t.condition = true;
        return t;
    }

    Typed EmitNode(const Expr& e, Scope& s, Clause c)
    {
        switch (e.kind) {
        case Expr::Kind::Literal: return EmitLiteral(e);
        case Expr::Kind::Name: return EmitName(e, s, c);
        case Expr::Kind::Star:
            // A star is only valid as a select item or in COUNT(*), both handled elsewhere.
            Raise(dao::errSyntax, QCoreApplication::translate("Dao", "Syntax error at position %1 near '*'; expected an expression.")
                                      .arg(e.position));
        case Expr::Kind::Unary: return EmitUnary(e, s, c);
        case Expr::Kind::Binary: return EmitBinary(e, s, c);
        case Expr::Kind::IsNull: {
            Typed v = EmitValue(*e.args[0], s, c);
            Typed t;
            Absorb(t, v);
            t.sql = QStringLiteral("(%1 IS %2NULL)").arg(v.sql, e.negated ? QStringLiteral("NOT ") : QString());
            t.condition = true;
            t.type = dao::dbBoolean;
            return t;
        }
        case Expr::Kind::Between: {
            Typed v = EmitValue(*e.args[0], s, c);
            Typed lo = EmitValue(*e.args[1], s, c);
            Typed hi = EmitValue(*e.args[2], s, c);
            Typed t;
            Absorb(t, v);
            Absorb(t, lo);
            Absorb(t, hi);
            // Only the subject takes the text collation; the bounds compare under it.
            const QString subject = IsTextType(v.type) ? dialect.WithTextCollation(v.sql) : v.sql;
            t.sql = QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
                        .arg(subject, e.negated ? QStringLiteral("NOT ") : QString(), lo.sql, hi.sql);
            t.condition = true;
            t.type = dao::dbBoolean;
            return t;
        }
        case Expr::Kind::In: {
            Typed v = EmitValue(*e.args[0], s, c);
            Typed t;
            Absorb(t, v);
            QStringList list;
            for (size_t i = 1; i < e.args.size(); ++i) {
                Typed item = EmitValue(*e.args[i], s, c);
                Absorb(t, item);
                list << item.sql;
            }
            // As with BETWEEN, the subject alone carries the collation used against every list
            // item.
            const QString subject = IsTextType(v.type) ? dialect.WithTextCollation(v.sql) : v.sql;
            t.sql = QStringLiteral("(%1 %2IN (%3))")
                        .arg(subject, e.negated ? QStringLiteral("NOT ") : QString(), list.join(QStringLiteral(", ")));
            t.condition = true;
            t.type = dao::dbBoolean;
            return t;
        }
        case Expr::Kind::Call: return EmitCall(e, s, c);
        }
        // Reached only by a kind not handled above; the result is an empty, untyped expression.
        return Typed{};
    }

    // The literal as a named parameter, when the literals are bound and it is a plain value.
    bool BindLiteral(const Expr& e, Typed& t)
    {
        // With no bound vector the literal stays in the SQL text.
        if (!bound)
            return false;
        TVariant value;
        switch (e.literal) {
        case LiteralKind::Integer: value = TVariant(qint64(e.integer)); break;
        case LiteralKind::Float: value = TVariant(e.number); break;
        case LiteralKind::String: value = TVariant(e.text); break;
        // Jet's True is -1 and False 0.
        case LiteralKind::Boolean: value = TVariant(qint64(e.integer != 0 ? -1 : 0)); break;
        case LiteralKind::Date: value = TVariant::FromDate(e.number); break;
        // Null and GUID literals are never bound.
        default: return false;
        }
        // Numbered before the push: with firstBound 3 and two values bound, the third value gets
        // number 5.
        t.sql = dialect.BoundValue(firstBound + int(bound->size()));
        bound->push_back(std::move(value));
        return true;
    }

    // A text the translator made from a literal, bound as the literal would be.
    QString TextValue(const QString& text)
    {
        // Numbered after the push, hence the -1, matching BindLiteral's numbering.
        if (!bound)
            return dialect.TextLiteral(text);
        bound->push_back(TVariant(text));
        return dialect.BoundValue(firstBound + int(bound->size()) - 1);
    }

    Typed EmitLiteral(const Expr& e)
    {
        // The text form is made first, so a bound literal keeps the type, size and constant facts;
        // only its SQL is replaced.
        Typed t = EmitLiteralText(e);
        Typed b = t;
        if (BindLiteral(e, b))
            return b;
        return t;
    }

    Typed EmitLiteralText(const Expr& e)
    {
        Typed t;
        switch (e.literal) {
        case LiteralKind::Null: t.sql = dialect.NullLiteral(); t.nullLiteral = true; break;
        case LiteralKind::Integer:
            t.sql = dialect.IntegerLiteral(e.integer);
            // Every integer literal is typed Long, whatever its size.
            t.type = dao::dbLong;
            t.constant = true;
            t.constValue = double(e.integer);
            break;
        case LiteralKind::Float:
            t.sql = dialect.FloatLiteral(e.number);
            t.type = dao::dbDouble;
            t.constant = true;
            t.constValue = e.number;
            break;
        case LiteralKind::String:
            t.sql = dialect.TextLiteral(e.text);
            t.type = dao::dbText;
            // The size is the literal's length, which IIf and MIN or MAX carry on.
            t.size = int(e.text.size());
            break;
        case LiteralKind::Boolean: t.sql = dialect.BooleanLiteral(e.integer != 0); t.type = dao::dbBoolean; break;
        case LiteralKind::Date: t.sql = dialect.DateLiteral(e.number); t.type = dao::dbDate; break;
        case LiteralKind::Guid: t.sql = dialect.GuidLiteral(e.text); t.type = dao::dbGUID; break;
        }
        return t;
    }

    Typed EmitUnary(const Expr& e, Scope& s, Clause c)
    {
        if (e.op == QLatin1String("NOT")) {
            Typed v = EmitCondition(*e.args[0], s, c);
            Typed t;
            Absorb(t, v);
            t.sql = QStringLiteral("(NOT %1)").arg(v.sql);
            t.condition = true;
            t.type = dao::dbBoolean;
            return t;
        }
        Typed v = EmitValue(*e.args[0], s, c);
        // Unary plus returns its operand unchanged, facts and all.
        if (e.op == QLatin1String("+"))
            return v;
        Typed t;
        Absorb(t, v);
        // Apart, so that a negative operand never makes "--", which SQLite reads as a comment.
        t.sql = QStringLiteral("(- %1)").arg(v.sql);
        // Negating text or an unknown value gives Double, a Boolean gives Integer, and any other
        // type stays.
        t.type = IsTextType(v.type) || v.type == 0 ? dao::dbDouble : v.type == dao::dbBoolean ? dao::dbInteger : v.type;
        t.constant = v.constant;
        // For a non-constant operand constValue is ignored, since constant stays false.
        t.constValue = -v.constValue;
        return t;
    }

    Typed EmitBinary(const Expr& e, Scope& s, Clause c)
    {
        const QString& op = e.op;
        Typed t;
        if (op == QLatin1String("AND") || op == QLatin1String("OR") || op == QLatin1String("XOR") ||
            op == QLatin1String("EQV") || op == QLatin1String("IMP")) {
            // Both sides are emitted as conditions; AND and OR join them as they are.
            const Typed l = EmitCondition(*e.args[0], s, c);
            const Typed r = EmitCondition(*e.args[1], s, c);
            Absorb(t, l);
            Absorb(t, r);
            // XOR, EQV and IMP compare truth values, so a Jet value (-1, 5) is first made one.
            const QString lt = IsConditionNode(*e.args[0]) ? l.sql : dialect.ValueAsTruth(l.sql);
            const QString rt = IsConditionNode(*e.args[1]) ? r.sql : dialect.ValueAsTruth(r.sql);
            if (op == QLatin1String("AND") || op == QLatin1String("OR"))
                t.sql = QStringLiteral("(%1 %2 %3)").arg(l.sql, op, r.sql);
            else if (op == QLatin1String("XOR"))
                t.sql = QStringLiteral("(%1 <> %2)").arg(lt, rt);
            else if (op == QLatin1String("EQV"))
                t.sql = QStringLiteral("(%1 = %2)").arg(lt, rt);
            else
                t.sql = QStringLiteral("((NOT %1) OR %2)").arg(lt, rt);
            t.condition = true;
            t.type = dao::dbBoolean;
            return t;
        }
        // All remaining operators take their operands as Jet values.
        Typed l = EmitValue(*e.args[0], s, c);
        Typed r = EmitValue(*e.args[1], s, c);
        Absorb(t, l);
        Absorb(t, r);
        if (op == QLatin1String("LIKE")) {
            // The dialect decides how Jet patterns are matched.
            t.sql = dialect.Like(l.sql, r.sql);
            if (e.negated)
                t.sql = QStringLiteral("(NOT %1)").arg(t.sql);
            t.condition = true;
            t.type = dao::dbBoolean;
            return t;
        }
        if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
            op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=")) {
            // Text against a number compares as numbers, as Jet converts; a stored text column
            // already brings SQLite's own conversion through its affinity.
            bool lt = IsTextType(l.type), rt = IsTextType(r.type);
            // Example: the literal '10' = a Long column converts the text through ToNumber; a
            // stored text column against a Long is left to SQLite's affinity and so keeps the
            // collation.
            if (lt && IsNumericType(r.type) && !l.storedColumn) {
                l.sql = dialect.ToNumber(l.sql);
                lt = false;
            }
            if (rt && IsNumericType(l.type) && !r.storedColumn) {
                r.sql = dialect.ToNumber(r.sql);
                rt = false;
            }
            // Only the left operand carries the collation, which SQLite applies to the whole
            // comparison.
            const QString left = (lt || rt) ? dialect.WithTextCollation(l.sql) : l.sql;
            t.sql = QStringLiteral("(%1 %2 %3)").arg(left, op, r.sql);
            t.condition = true;
            t.type = dao::dbBoolean;
            return t;
        }
        if (op == QLatin1String("&")) {
            // & concatenates whatever its operands are, and its result is Text of size 255.
            t.sql = dialect.Concat(l.sql, r.sql);
            t.type = dao::dbText;
            t.size = 255;
            return t;
        }
        // + joins text only when both sides are text; text + number falls through to arithmetic.
        if (op == QLatin1String("+") && IsTextType(l.type) && IsTextType(r.type)) {
            t.sql = dialect.AddText(l.sql, r.sql);
            t.type = dao::dbText;
            t.size = 255;
            return t;
        }
        if (op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("*")) {
            t.sql = QStringLiteral("(%1 %2 %3)").arg(l.sql, op, r.sql);
            t.type = ArithmeticType(op, l, r);
            return t;
        }
        if (op == QLatin1String("/")) {
            // The dialect is told whether the divisor is a constant other than zero.
            t.sql = dialect.Divide(l.sql, r.sql, r.constant && r.constValue != 0);
            t.type = dao::dbDouble;
            return t;
        }
        // The backslash is Jet's integer division.
        if (op == QLatin1String("\\")) {
            t.sql = dialect.IntDivide(l.sql, r.sql);
            t.type = dao::dbLong;
            return t;
        }
        if (op == QLatin1String("MOD")) {
            t.sql = dialect.Modulo(l.sql, r.sql);
            t.type = dao::dbLong;
            return t;
        }
        // Any operator not matched above is emitted as a power.
        t.sql = dialect.Power(l.sql, r.sql);
        t.type = dao::dbDouble;
        return t;
    }

    // Decided from the syntax: these nodes are emitted as SQLite truth values, so XOR, EQV and IMP
    // use them without ValueAsTruth.
    static bool IsConditionNode(const Expr& e)
    {
        switch (e.kind) {
        case Expr::Kind::IsNull: case Expr::Kind::Between: case Expr::Kind::In: return true;
        case Expr::Kind::Unary: return e.op == QLatin1String("NOT");
        case Expr::Kind::Binary:
            return e.op == QLatin1String("AND") || e.op == QLatin1String("OR") || e.op == QLatin1String("XOR") ||
                   e.op == QLatin1String("EQV") || e.op == QLatin1String("IMP") || e.op == QLatin1String("LIKE") ||
                   e.op == QLatin1String("=") || e.op == QLatin1String("<>") || e.op == QLatin1String("<") ||
                   e.op == QLatin1String(">") || e.op == QLatin1String("<=") || e.op == QLatin1String(">=");
        default: return false;
        }
    }

    [[noreturn]] void WrongArguments(const Expr& e) const
    {
        Raise(dao::errSyntax,
              QCoreApplication::translate("Dao", "Wrong number of arguments used with function in query expression '%1' at position %2.")
                  .arg(ExprText(e))
                  .arg(e.position));
    }

    static bool IsTextLiteral(const Expr& e)
    {
        return e.kind == Expr::Kind::Literal && e.literal == LiteralKind::String;
    }

    // Aggregates may only appear in SELECT, HAVING and ORDER BY, never nested, and take exactly
    // one argument.
    Typed EmitAggregate(const Expr& e, const QString& function, Scope& s, Clause c)
    {
        if (c == Clause::Where || c == Clause::On || c == Clause::GroupBy || c == Clause::Criteria ||
            c == Clause::Values)
            Raise(dao::errAggregateMisplaced,
                  QCoreApplication::translate("Dao", "Cannot have aggregate function in this clause (%1).").arg(ExprText(e)));
        if (s.aggregateDepth > 0)
            Raise(dao::errAggregateMisplaced,
                  QCoreApplication::translate("Dao", "Cannot have aggregate function in expression (%1).").arg(ExprText(e)));
        if (e.args.size() != 1)
            WrongArguments(e);
        Typed t;
        t.aggregate = true;
        // A star argument is only valid in COUNT.
        if (e.args[0]->kind == Expr::Kind::Star) {
            if (function != QLatin1String("COUNT"))
                WrongArguments(e);
            t.sql = QStringLiteral("COUNT(*)");
            t.type = dao::dbLong;
            return t;
        }
        // While the argument is emitted its columns count as aggregated and a nested aggregate
        // raises.
        ++s.aggregateDepth;
        Typed v = EmitValue(*e.args[0], s, c);
        --s.aggregateDepth;
        t.sql = QStringLiteral("%1(%2)").arg(function, v.sql);
        if (function == QLatin1String("COUNT")) {
            t.type = dao::dbLong;
        } else if (function == QLatin1String("SUM")) {
            // Example: SUM of Integer gives Long, SUM of Currency gives Currency, SUM of Single,
            // text or an unknown type gives Double.
            const int rank = IsTextType(v.type) || v.type == 0 ? 6 : Rank(v.type);
            t.type = rank <= 3 ? dao::dbLong : rank == 4 ? dao::dbCurrency : dao::dbDouble;
        } else if (function == QLatin1String("AVG")) {
            t.type = v.type == dao::dbCurrency ? dao::dbCurrency : dao::dbDouble;
        } else {
            t.type = v.type;
            t.size = v.size;
            t.format = v.format;
            // A computed text gets the text collation so the aggregate orders as Jet does.
            if (IsTextType(v.type) && !v.storedColumn)
                t.sql = QStringLiteral("%1(%2)").arg(function, dialect.WithTextCollation(v.sql));
        }
        return t;
    }

    // Non-aggregate functions are matched by name, case-insensitively; each checks its argument
    // count first.
    Typed EmitCall(const Expr& e, Scope& s, Clause c)
    {
        const QString aggregate = dialect.Aggregate(e.op);
        if (!aggregate.isEmpty())
            return EmitAggregate(e, aggregate, s, c);
        const auto is = [&](const char* name) { return e.op.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        const size_t n = e.args.size();
        Typed t;
        std::vector<Typed> args;
        // Emits the arguments from index from on as values into args, merging their aggregate and
        // grouping facts.
        const auto values = [&](size_t from) {
            for (size_t i = from; i < n; ++i) {
                args.push_back(EmitValue(*e.args[i], s, c));
                Absorb(t, args.back());
            }
        };
        const auto sqls = [&]() {
            QStringList list;
            for (const Typed& a : args)
                list << a.sql;
            return list;
        };
        if (is("IIf")) {
            if (n != 3)
                WrongArguments(e);
            // The first argument is a condition, the two others values, so args[0] and args[1] are
            // the branches.
            Typed cond = EmitCondition(*e.args[0], s, c);
            Absorb(t, cond);
            values(1);
            t.sql = dialect.Conditional(cond.sql, args[0].sql, args[1].sql);
            // The result takes the wider of the two branches; a Null branch says nothing.
            const Typed& a = args[0];
            const Typed& b = args[1];
            if (a.nullLiteral) {
                t.type = b.type;
                t.size = b.size;
            } else if (b.nullLiteral || a.type == b.type) {
                t.type = a.type;
                t.size = std::max(a.size, b.size);
            } else if (IsTextType(a.type) || IsTextType(b.type)) {
                t.type = dao::dbText;
                t.size = 255;
            } else {
                // Two different numeric types take the wider rank: IIf(x, 1, 2.5) is Long against
                // Double, ranks 3 and 6, so Double.
                t.type = TypeOfRank(std::max(Rank(a.type), Rank(b.type)));
            }
            return t;
        }
        if (is("Nz")) {
            if (n < 1 || n > 2)
                WrongArguments(e);
            values(0);
            // Without a second argument Nz falls back to an empty text for text and to 0
            // otherwise.
            const QString fallback = n == 2 ? args[1].sql
                                     : IsTextType(args[0].type) ? dialect.TextLiteral(QString())
                                                                : dialect.IntegerLiteral(0);
            t.sql = dialect.Coalesce(args[0].sql, fallback);
            t.type = args[0].type;
            t.size = args[0].size;
            t.format = args[0].format;
            return t;
        }
        if (is("Format")) {
            if (n < 1 || n > 4)
                WrongArguments(e);
            values(0);
            t.sql = dialect.Call(sqlfn::kFormat, sqls());
            t.type = dao::dbText;
            t.size = 255;
            return t;
        }
        if (is("DateValue")) {
            if (n != 1)
                WrongArguments(e);
            t.type = dao::dbDate;
            // A literal date text is parsed here and written as a date literal; text that is no
            // date raises a type mismatch.
            if (IsTextLiteral(*e.args[0])) {
                const auto day = DateValueOf(e.args[0]->text);
                if (!day)
                    Raise(dao::errTypeMismatch,
                          QCoreApplication::translate("Dao", "Data type mismatch in criteria expression: '%1' at position %2 is no date.")
                              .arg(e.args[0]->text)
                              .arg(e.args[0]->position));
                t.sql = dialect.DateLiteral(*day);
                return t;
            }
            values(0);
            t.sql = dialect.Call(sqlfn::kDateValue, sqls());
            return t;
        }
        if (is("LCase") || is("UCase")) {
            if (n != 1)
                WrongArguments(e);
            t.type = dao::dbText;
            t.size = 255;
            const bool lower = is("LCase");
            // A literal is folded here, and then bound like the literal it came from.
            if (IsTextLiteral(*e.args[0])) {
                const QString& text = e.args[0]->text;
                t.sql = TextValue(lower ? text.toLower() : text.toUpper());
                return t;
            }
            values(0);
            t.sql = dialect.Call(lower ? sqlfn::kLCase : sqlfn::kUCase, sqls());
            return t;
        }
        if (is("Now") || is("Date")) {
            if (n != 0)
                WrongArguments(e);
            t.sql = dialect.Call(is("Now") ? sqlfn::kNow : sqlfn::kDate, {});
            t.type = dao::dbDate;
            return t;
        }
        if (is("Year") || is("Month") || is("Day")) {
            if (n != 1)
                WrongArguments(e);
            values(0);
            t.sql = dialect.Call(is("Year") ? sqlfn::kYear : is("Month") ? sqlfn::kMonth : sqlfn::kDay, sqls());
            t.type = dao::dbInteger;
            return t;
        }
        Raise(dao::errUndefinedFunction,
              QCoreApplication::translate("Dao", "Undefined function '%1' in expression at position %2.").arg(e.op).arg(e.position));
    }

    // ---- SELECT ----------------------------------------------------------------------------

    void CollectSources(const TableRef& ref, Scope& s, std::vector<QString>& fromTexts)
    {
        if (ref.isJoin) {
            CollectSources(*ref.left, s, fromTexts);
            CollectSources(*ref.right, s, fromTexts);
            return;
        }
        Source src;
        src.name = ref.alias.isEmpty() ? ref.name : ref.alias;
        if (const TableInfo* table = catalog.FindTable(ref.name)) {
            src.table = table;
            // An unaliased table is named with the catalog's spelling, whatever case the statement
            // used.
            src.name = ref.alias.isEmpty() ? table->name : ref.alias;
            src.quoted = dialect.QuoteIdentifier(src.name);
            fromTexts.push_back(ref.alias.isEmpty() ? src.quoted
                                                    : dialect.QuoteIdentifier(table->name) + QStringLiteral(" AS ") +
                                                          src.quoted);
        } else {
            // A saved query becomes a subquery named by its alias or name; a query that reads per
            // row is fenced.
            const SelectResult& q = QueryResult(ref.name);
            src.columns = q.columns;
            src.query = ref.name;
            src.quoted = dialect.QuoteIdentifier(src.name);
            fromTexts.push_back(QStringLiteral("(%1) AS %2").arg(AsSource(q.sql, q.readsPerRow), src.quoted));
        }
        // Two sources of one name, in any case, raise even when they are different tables.
        for (const Source& other : s.sources)
            if (SameName(other.name, src.name))
                Raise(dao::errSyntax,
                      QCoreApplication::translate("Dao", "Syntax error at position %1 near '%2'; the source is named twice in the FROM "
                                                         "clause.")
                          .arg(ref.position)
                          .arg(ref.name));
        s.sources.push_back(std::move(src));
    }

    // The terms of a condition joined by AND at its top, in their order.
    static std::vector<const Expr*> Conjuncts(const Expr& condition)
    {
        // Example: A AND (B AND C) gives A, B, C; (A OR B) AND C gives A OR B, then C, since OR is
        // not split.
        if (condition.kind == Expr::Kind::Binary && condition.op == QLatin1String("AND")) {
            std::vector<const Expr*> terms = Conjuncts(*condition.args[0]);
            for (const Expr* t : Conjuncts(*condition.args[1]))
                terms.push_back(t);
            return terms;
        }
        return {&condition};
    }

    // The name of a term "name = constant" (either way round), or nullptr.
    static const Expr* PinnedName(const Expr& term)
    {
        // A negated equality and a comparison with the Null literal pin nothing.
        if (term.kind != Expr::Kind::Binary || term.op != QLatin1String("=") || term.negated)
            return nullptr;
        for (size_t side = 0; side < 2; ++side) {
            const Expr& name = *term.args[side];
            const Expr& value = *term.args[1 - side];
            if (name.kind == Expr::Kind::Name && value.kind == Expr::Kind::Literal && value.literal != LiteralKind::Null)
                return &name;
        }
        return nullptr;
    }

    // The grouping expression of a saved query's GROUP BY item that no top-level HAVING term
    // "item = constant" fixes; empty unless exactly one is free, so that the query has at most
    // one row for each value of it.
    static const Expr* FreeGroupingItem(const SelectStmt& q)
    {
        // TOP keeps the rows apart from the grouping, so a query with TOP has no free item.
        if (q.groupBy.empty() || q.top >= 0)
            return nullptr;
        const std::vector<const Expr*> terms = q.having ? Conjuncts(*q.having) : std::vector<const Expr*>{};
        auto fixed = [&](const Expr& g) {
            for (const Expr* t : terms)
                if (const Expr* name = PinnedName(*t); name && SameName(ExprText(*name), ExprText(g)))
                    return true;
            return false;
        };
        const Expr* free = nullptr;
        for (const auto& g : q.groupBy) {
            // Any GROUP BY item that is not a plain name disqualifies the query.
            if (g->kind != Expr::Kind::Name)
                return nullptr;
            if (fixed(*g))
                continue;
            // Example: GROUP BY a, b HAVING a = 1 leaves b free; without the HAVING both are free
            // and the result is null, as it is when every item is pinned.
            if (free)
                return nullptr;
            free = g.get();
        }
        return free;
    }

    // For "outer LEFT JOIN query ON outer.x = query.k", where the query is grouped with k its
    // one free grouping column: the FROM text that reads the query's row for the outer row at
    // hand, its rows picked by k before they are grouped. Empty when the join is not of that kind.
    QString CorrelatedFrom(const TableRef& ref, Scope& s, size_t queryIndex)
    {
        const TableRef& right = *ref.right;
        const Source& query = s.sources[queryIndex];
        // Only a LEFT JOIN onto a single saved query, with one plain equality as its ON condition,
        // qualifies.
        if (ref.join != JoinKind::Left || right.isJoin || query.table || !ref.on || ref.on->kind != Expr::Kind::Binary
            || ref.on->op != QLatin1String("="))
            return QString();
        const auto stored = queries.find(Key(right.name));
        if (stored == queries.end() || !stored->second->select)
            return QString();
        const SelectStmt& q = *stored->second->select;
        const Expr* free = FreeGroupingItem(q);
        if (!free)
            return QString();
        std::optional<Typed> sides[2];
        // Both sides must be plain names resolving to columns of a known, non-text type.
        for (int i = 0; i < 2; ++i) {
            if (ref.on->args[size_t(i)]->kind != Expr::Kind::Name)
                return QString();
            sides[i] = FindColumn(s, *ref.on->args[size_t(i)]);
            if (!sides[i] || IsTextType(sides[i]->type) || sides[i]->type == 0)
                return QString();
        }
        // One side must come from the query and the other from a source before it in the FROM
        // list, so the outer row is already read.
        const int inner = sides[0]->source == int(queryIndex) ? 0 : sides[1]->source == int(queryIndex) ? 1 : -1;
        if (inner < 0 || sides[1 - inner]->source >= int(queryIndex))
            return QString();
        const Typed& outer = *sides[1 - inner];
        // The query's column k is its free grouping item as it stands.
        const SelectResult& result = QueryResult(right.name);
        const ResultColumn* k = nullptr;
        for (const ResultColumn& c : result.columns)
            if (SameName(c.name, sides[inner]->column))
                k = &c;
        if (!k || k->groupSql.isEmpty() || result.groupTailSql.isEmpty())
            return QString();
        bool kIsFree = false;
        // The item producing k must be the free grouping item itself; the last item of that name
        // decides.
        for (const SelectItem& item : q.items) {
            const QString name = !item.alias.isEmpty() ? item.alias : item.expr->kind == Expr::Kind::Name ? item.expr->name : QString();
            if (SameName(name, k->name))
                kIsFree = SameName(ExprText(*item.expr), ExprText(*free));
        }
        if (!kIsFree)
            return QString();
        // Names of the outer row must not be taken by the query's own sources.
        for (const auto& from : q.from)
            if (SourceNamed(*from, s.sources[size_t(outer.source)].name))
                return QString();
        // Example: with outer source O and query Q on O.Cust = Q.K, each column X of Q is read as
        // (SELECT "Q"."X" FROM (Q's rows where K's grouping expression equals "O"."Cust", grouped)
        // AS "Q").
        const GroupedSelect rows = GroupedOf(result).Filtered(QStringLiteral("%1 = %2").arg(k->groupSql, outer.sql));
        // The closing parenthesis ends the "(SELECT " that FindColumn opens.
        return QStringLiteral(" FROM (%1) AS %2)").arg(rows.Sql(), query.quoted);
    }

    static bool SourceNamed(const TableRef& ref, const QString& name)
    {
        if (ref.isJoin)
            return SourceNamed(*ref.left, name) || SourceNamed(*ref.right, name);
        return SameName(ref.alias.isEmpty() ? ref.name : ref.alias, name);
    }

    QString EmitFrom(const TableRef& ref, Scope& s, const std::vector<QString>& fromTexts, size_t& next, bool nested)
    {
        // Leaves take their text in order, which must match CollectSources' order.
        if (!ref.isJoin)
            return fromTexts[next++];
        const QString left = EmitFrom(*ref.left, s, fromTexts, next, true);
        if (!ref.right->isJoin) {
            // next is the index of the right leaf, since the left side has consumed every source
            // before it.
            const QString correlated = CorrelatedFrom(ref, s, next);
            // Read per row, the query leaves the FROM list: its text is skipped, its ON condition
            // is not emitted, and each of its columns becomes a subquery.
            if (!correlated.isEmpty() && s.readPerRow) {
                s.sources[next++].correlatedFrom = correlated;
                return left;
            }
            // A join that could be read per row but is read whole here makes TranslateSelect build
            // the picked form separately.
            s.wholeForPicked = s.wholeForPicked || !correlated.isEmpty();
        }
        const QString right = EmitFrom(*ref.right, s, fromTexts, next, true);
        // Any kind other than Inner or Left is written as RIGHT JOIN.
        const QString kind = ref.join == JoinKind::Inner  ? QStringLiteral("INNER JOIN")
                             : ref.join == JoinKind::Left ? QStringLiteral("LEFT JOIN")
                                                          : QStringLiteral("RIGHT JOIN");
        // The ON condition is emitted after both sides so it can name columns of either;
        // aggregates in it raise.
        const Typed on = EmitCondition(*ref.on, s, Clause::On);
        const QString text = QStringLiteral("%1 %2 %3 ON %4").arg(left, kind, right, on.sql);
        return nested ? QLatin1Char('(') + text + u')' : text;
    }

    // A stored table's counter as it is: one row of that table for each value.
    static bool IsRowKey(const Scope& s, const Typed& t)
    {
        // True for a counter column of a stored table, read as it is.
        return t.source >= 0 && t.counter && t.storedColumn && s.sources[size_t(t.source)].table;
    }

    // Which sources a join may fill with Nulls, whether any join is a RIGHT JOIN, and the pairs
    // of columns its ON conditions set equal (each as a top-level AND term).
    struct JoinFacts {
        // One flag per source, in source order.
        std::vector<char> nullable;
        std::vector<std::pair<Typed, Typed>> equal;
        bool rightJoin = false;
    };

    void CollectJoinFacts(const TableRef& ref, Scope& s, size_t& next, bool nullable, JoinFacts& facts)
    {
        // A leaf inherits the nullability of its place in the join tree.
        if (!ref.isJoin) {
            facts.nullable[next++] = nullable;
            return;
        }
        facts.rightJoin = facts.rightJoin || ref.join == JoinKind::Right;
        CollectJoinFacts(*ref.left, s, next, nullable, facts);
        // The right side of a LEFT JOIN, and everything nested in it, may be filled with Nulls.
        CollectJoinFacts(*ref.right, s, next, nullable || ref.join == JoinKind::Left, facts);
        std::vector<const Expr*> pending{ref.on.get()};
        while (!pending.empty()) {
            const Expr* e = pending.back();
            pending.pop_back();
            // Only AND is descended; a term under OR or a negated term sets nothing equal.
            if (!e || e->kind != Expr::Kind::Binary || e->negated)
                continue;
            if (e->op == QLatin1String("AND")) {
                pending.push_back(e->args[0].get());
                pending.push_back(e->args[1].get());
            } else if (e->op == QLatin1String("=") && e->args[0]->kind == Expr::Kind::Name
                       && e->args[1]->kind == Expr::Kind::Name) {
                const std::optional<Typed> a = FindColumn(s, *e->args[0]);
                const std::optional<Typed> b = FindColumn(s, *e->args[1]);
                // Only column pairs with known sources are kept; a name that became no column is
                // ignored.
                if (a && b && a->source >= 0 && b->source >= 0)
                    facts.equal.emplace_back(*a, *b);
            }
        }
    }

    // The facts of the FROM list's joins; nullopt with a RIGHT JOIN, whose left side is the one
    // it may fill with Nulls.
    std::optional<JoinFacts> FactsOfJoins(const SelectStmt& select, Scope& s)
    {
        JoinFacts facts;
        facts.nullable.assign(s.sources.size(), 0);
        size_t next = 0;
        for (const auto& ref : select.from)
            CollectJoinFacts(*ref, s, next, false, facts);
        // A leaf count that differs from the sources also gives no facts.
        if (facts.rightJoin || next != s.sources.size())
            return std::nullopt;
        return facts;
    }

    // The grouping items SQLite has to group by. After a stored table's counter, a column of that
    // table, or of a table joined on its own counter to one of those, has one value in each
    // group: grouping by it as well makes the same groups in the same order, and only costs SQLite
    // a sort it could not skip when it reads every row. A statement with a condition of its own
    // keeps them all: the sort they need lets SQLite pick its rows through an index of the
    // condition instead of reading the table in key order.
    QStringList GroupingNeeded(const SelectStmt& select, bool hasWhere, Scope& s, const QStringList& parts,
                               const std::vector<Typed>& typed)
    {
        if (hasWhere)
            return parts;
        const std::optional<JoinFacts> joins = FactsOfJoins(select, s);
        if (!joins)
            return parts;
        const JoinFacts& facts = *joins;
        size_t key = 0;
        // key is the first grouping item that is a row key of a source no join fills with Nulls.
        while (key < typed.size() && !(IsRowKey(s, typed[key]) && !facts.nullable[size_t(typed[key].source)]))
            ++key;
        if (key == typed.size())
            return parts;
        std::vector<char> fixed(s.sources.size(), 0);
        fixed[size_t(typed[key].source)] = 1;
        // Repeats until no source is added: a source is fixed when an ON equality links a fixed
        // source's column to that source's own counter.
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [a, b] : facts.equal) {
                for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
                    if (fixed[size_t(from.source)] && !fixed[size_t(to.source)] && IsRowKey(s, to)) {
                        fixed[size_t(to.source)] = 1;
                        grew = true;
                    }
                }
            }
        }
        // Items up to the key stay; later items are dropped when they are stored columns of fixed
        // sources. Example: GROUP BY O.ID, O.Name, C.Name with O.ID a counter and ON O.CustID =
        // C.ID, C.ID a counter, groups by O.ID alone.
        QStringList needed = parts.mid(0, qsizetype(key) + 1);
        for (size_t i = key + 1; i < typed.size(); ++i)
            if (!(typed[i].source >= 0 && typed[i].storedColumn && s.sources[size_t(typed[i].source)].table
                  && fixed[size_t(typed[i].source)]))
                needed << parts[qsizetype(i)];
        return needed;
    }

    // A HAVING term "grouping column = constant" keeps the groups of the rows it keeps: it goes
    // into the WHERE terms, so that SQLite groups only those rows, and the column leaves the
    // grouping while another stays, as it has one value in all of them. SQLite would otherwise
    // sort every row by it, which a correlated read of the query pays for each outer row.
    void PinGroupsByRows(std::vector<const Expr*>& havingTerms, Scope& s, QStringList& whereTerms,
                         QStringList& groupParts, std::vector<Typed>& groupTyped)
    {
        // Example: GROUP BY a, b HAVING a = 1 AND SUM(x) > 2 becomes WHERE a = 1 GROUP BY b HAVING
        // SUM(x) > 2.
        for (auto term = havingTerms.begin(); term != havingTerms.end();) {
            const Expr* name = PinnedName(**term);
            const std::optional<Typed> column = name ? FindColumn(s, *name) : std::nullopt;
            // Only a term whose name resolves to a column that is one of the grouping parts
            // qualifies.
            const qsizetype at = column ? groupParts.indexOf(column->sql) : -1;
            if (at < 0) {
                ++term;
                continue;
            }
            whereTerms << EmitCondition(**term, s, Clause::Where).sql;
            // The last grouping item is kept so the query stays grouped.
            if (groupParts.size() > 1) {
                groupParts.removeAt(at);
                groupTyped.erase(groupTyped.begin() + at);
            }
            // The term leaves the HAVING list, which tells TranslateSelect to rebuild HAVING from
            // what remains.
            term = havingTerms.erase(term);
        }
    }

    // Copies the grouped parts of a result into the GroupedSelect form the filtering code works
    // with.
    static GroupedSelect GroupedOf(const SelectResult& r)
    {
        return GroupedSelect{r.headSql,        r.whereSql,      r.groupTailSql,  r.pickedHeadSql,
                             r.pickedWhereSql, r.pickedGroupTailSql, r.readsPerRow, r.pickedReadsPerRow};
    }

    // A saved query's text in a FROM list; one whose aggregates read another query for each row
    // is fenced, the conditions it can take being pushed into it before (PushIntoGroupedQueries).
    QString AsSource(const QString& sql, bool readsPerRow) const { return readsPerRow ? dialect.Fenced(sql) : sql; }

    // Collects every Name node, including those that will turn out to be parameters.
    static void CollectNames(const Expr& e, std::vector<const Expr*>& names)
    {
        if (e.kind == Expr::Kind::Name)
            names.push_back(&e);
        for (const auto& a : e.args)
            CollectNames(*a, names);
    }

    // The source whose grouping columns alone (beside parameters) a WHERE term names, when that
    // source is a grouped saved query no join fills with Nulls; -1 otherwise.
    int GroupedSourceOfTerm(const Expr& term, Scope& s, const std::vector<char>& nullable)
    {
        // A term with a call, aggregate or otherwise, is never pushed.
        if (CallsFunction(term))
            return -1;
        std::vector<const Expr*> names;
        CollectNames(term, names);
        int target = -1;
        for (const Expr* name : names) {
            const std::optional<Typed> column = FindColumn(s, *name);
            // A name that resolves to no column is left to become a parameter and does not stop
            // the push.
            if (!column)
                continue;  // a parameter
            const Source& src = s.sources[size_t(column->source)];
            bool grouping = false;
            for (const ResultColumn& c : src.columns)
                grouping = grouping || (SameName(c.name, column->column) && !c.groupSql.isEmpty());
            // A stored table, a nullable query, a non-grouping column or a second query all stop
            // the push.
            if (src.query.isEmpty() || nullable[size_t(column->source)] || !grouping
                || (target >= 0 && target != column->source))
                return -1;
            target = column->source;
        }
        // A term naming no column at all also gives -1.
        return target;
    }

    // A WHERE term on grouping columns of a grouped saved query read in the FROM list keeps the
    // rows of the groups it keeps, so it is applied to the query's rows before they are grouped
    // as well (with the same collation), and SQLite reads only those rows through its indexes;
    // SQLite cannot push it there itself, the grouping being reduced to the key. The term stays
    // in the WHERE too. A query that a join may fill with Nulls takes none: its missing groups
    // would come back as Nulls that the term may keep.
    void PushIntoGroupedQueries(const SelectStmt& select, Scope& s, std::vector<QString>& fromTexts)
    {
        // With a RIGHT JOIN nothing is pushed, since its nullable sources are not known.
        const std::optional<JoinFacts> joins = FactsOfJoins(select, s);
        if (!joins)
            return;
        std::map<int, QStringList> pushed;
        for (const Expr* term : Conjuncts(*select.where)) {
            const int target = GroupedSourceOfTerm(*term, s, joins->nullable);
            if (target < 0)
                continue;
            // The term is emitted against the target alone, marked grouping, so its names become
            // the query's grouping expressions.
            Scope grouped;
            grouped.sources.push_back(s.sources[size_t(target)]);
            grouped.sources[0].grouping = true;
            pushed[target] << EmitCondition(*term, grouped, Clause::Where).sql;
        }
        for (const auto& [target, terms] : pushed) {
            const Source& src = s.sources[size_t(target)];
            const GroupedSelect rows = GroupedOf(QueryResult(src.query)).Filtered(
                terms.size() == 1 ? terms[0] : u'(' + terms.join(QStringLiteral(") AND (")) + u')');
            // Replaces the query's FROM text; this must happen before EmitFrom reads fromTexts.
            fromTexts[size_t(target)] = QStringLiteral("(%1) AS %2").arg(AsSource(rows.Sql(), rows.readsPerRow), src.quoted);
        }
    }

    void ExpandItems(const SelectStmt& select, Scope& s)
    {
        for (const SelectItem& item : select.items) {
            // Non-star items keep their expression and alias as written.
            if (item.expr->kind != Expr::Kind::Star) {
                s.items.push_back(ItemView{item.expr.get(), item.alias});
                continue;
            }
            bool any = false;
            for (const Source& src : s.sources) {
                // T.* takes only the source named T; a bare star takes every source, in FROM
                // order.
                if (!item.expr->qualifier.isEmpty() && !SameName(src.name, item.expr->qualifier))
                    continue;
                any = true;
                QStringList names;
                if (src.table)
                    for (const ColumnInfo& c : src.table->columns)
                        names << c.name;
                else
                    for (const ResultColumn& c : src.columns)
                        names << c.name;
                for (const QString& name : names) {
                    auto e = std::make_unique<Expr>();
                    e->kind = Expr::Kind::Name;
                    e->position = item.expr->position;
                    e->qualifier = src.name;
                    e->name = name;
                    s.items.push_back(ItemView{e.get(), QString()});
                    synthesized.push_back(std::move(e));
                }
            }
            // A star whose qualifier names no source raises.
            if (!any)
                Raise(dao::errUnknownName,
                      QCoreApplication::translate("Dao", "The database engine does not recognize '%1' as a valid field name or expression.")
                          .arg(ExprText(*item.expr)));
        }
        // One flag per item, after stars are expanded.
        s.expanding.assign(s.items.size(), 0);
    }

    void CheckGrouped(const Typed& t) const
    {
        if (!t.ungrouped.isEmpty())
            Raise(dao::errNotInAggregate,
                  QCoreApplication::translate("Dao", "You tried to execute a query that does not include the specified expression '%1' "
                                                     "as part of an aggregate function.")
                      .arg(t.ungrouped));
    }

    SelectResult TranslateSelect(const SelectStmt& select, bool pickRows = false)
    {
        // The steps run in a fixed order: sources, items, pushing of WHERE terms, FROM text,
        // grouping, result columns, WHERE, HAVING, ORDER BY, TOP.
        Scope s;
        SelectResult r;
        std::vector<QString> fromTexts;
        for (const auto& ref : select.from)
            CollectSources(*ref, s, fromTexts);
        ExpandItems(select, s);
        // A query is an aggregate one with GROUP BY, with an aggregate in HAVING, or with an
        // aggregate in any item.
        s.aggregateQuery = !select.groupBy.empty() || (select.having && ContainsAggregate(*select.having, dialect));
        for (const ItemView& item : s.items)
            s.aggregateQuery = s.aggregateQuery || ContainsAggregate(*item.expr, dialect);
        // Per-row reading of joined grouped queries is chosen when rows are picked or a WHERE
        // exists, or when there is no grouping.
        s.readPerRow = pickRows || select.where || !s.aggregateQuery;
        // DISTINCTROW keeps one row per row of the tables read: that is every row of a single
        // table and every group of a grouped query; over a join it would need the rows' keys,
        // which this dialect does not carry, so it is refused rather than run as something else.
        if (select.distinctRow && !s.aggregateQuery && s.sources.size() > 1)
            Raise(dao::errOperationNotSupported,
                  QCoreApplication::translate("Dao", "DISTINCTROW over more than one table without GROUP BY is not supported."));

        // Must run before EmitFrom, which reads the texts it replaces.
        if (select.where)
            PushIntoGroupedQueries(select, s, fromTexts);

        QStringList fromParts;
        size_t next = 0;
        for (const auto& ref : select.from)
            fromParts << EmitFrom(*ref, s, fromTexts, next, false);
        r.fromSql = fromParts.join(QStringLiteral(", "));

        QStringList groupParts;
        std::vector<Typed> groupTyped;
        // Grouping items are emitted before the items, so groupSql is complete when items are
        // checked for grouping.
        for (const auto& g : select.groupBy) {
            const Typed t = EmitValue(*g, s, Clause::GroupBy);
            groupParts << t.sql;
            groupTyped.push_back(t);
            s.groupSql.insert(t.sql);
        }

        QStringList itemParts;
        int unnamed = 0;
        std::vector<Typed> typed;
        // Stored columns are recorded only while result columns are made.
        s.readColumns = &r.readColumns;
        for (size_t i = 0; i < s.items.size(); ++i) {
            s.expanding.assign(s.items.size(), 0);
            // The item's own alias is flagged, so an item such as x + 1 AS x raises a circular
            // reference instead of reading itself.
            s.expanding[i] = s.items[i].alias.isEmpty() ? 0 : 1;
            Typed t = EmitValue(*s.items[i].expr, s, Clause::Select);
            s.expanding[i] = 0;
            if (s.aggregateQuery)
                CheckGrouped(t);
            ResultColumn col;
            // A column is named by its alias, else by a plain column's name, else Expr1000,
            // Expr1001 and so on for each unnamed expression in turn.
            if (!s.items[i].alias.isEmpty())
                col.name = s.items[i].alias;
            else if (s.items[i].expr->kind == Expr::Kind::Name && t.source >= 0)
                col.name = t.column;
            else
                col.name = QStringLiteral("Expr%1").arg(1000 + unnamed++);
            // An unknown type becomes Text of size 255.
            col.type = t.type ? t.type : dao::dbText;
            col.size = t.type ? t.size : 255;
            // Counter and format carry over only for plain names.
            col.counter = t.counter && s.items[i].expr->kind == Expr::Kind::Name;
            col.format = s.items[i].expr->kind == Expr::Kind::Name ? t.format : QString();
            r.columns.push_back(col);
            typed.push_back(t);
        }
        s.readColumns = nullptr;
        // Two plain columns of one name are told apart by their source, as Jet names them.
        for (size_t i = 0; i < r.columns.size(); ++i) {
            bool clash = false;
            for (size_t j = 0; j < r.columns.size(); ++j)
                clash = clash || (i != j && SameName(r.columns[i].name, r.columns[j].name));
            if (clash && s.items[i].alias.isEmpty() && typed[i].source >= 0)
                r.columns[i].name = s.sources[size_t(typed[i].source)].name + u'.' + typed[i].column;
        }
        for (size_t i = 0; i < r.columns.size(); ++i) {
            itemParts << typed[i].sql + QStringLiteral(" AS ") + dialect.QuoteIdentifier(r.columns[i].name);
            // A plain grouped column of an aggregate query without TOP records its grouping
            // expression, which marks it as a grouping column for the code that reads this query
            // later.
            if (s.aggregateQuery && select.top < 0 && typed[i].source >= 0 && !typed[i].aggregate
                && s.groupSql.contains(typed[i].sql))
                r.columns[i].groupSql = typed[i].sql;
        }
        r.itemsSql = itemParts.join(QStringLiteral(", "));

        QStringList whereTerms;
        if (select.where)
            whereTerms << EmitCondition(*select.where, s, Clause::Where).sql;
        std::vector<const Expr*> havingTerms = select.having ? Conjuncts(*select.having) : std::vector<const Expr*>{};
        const size_t havingTermCount = havingTerms.size();
        // With TOP no HAVING term moves to WHERE.
        if (select.top < 0)
            PinGroupsByRows(havingTerms, s, whereTerms, groupParts, groupTyped);

        QString tail;
        if (!whereTerms.isEmpty()) {
            r.whereSql = whereTerms.size() == 1 ? whereTerms[0] : u'(' + whereTerms.join(QStringLiteral(") AND (")) + u')';
            tail += QStringLiteral(" WHERE ") + r.whereSql;
        }
        // groupTailAt marks where the tail after the WHERE begins.
        const qsizetype groupTailAt = tail.size();
        QString groupBy, pickedGroupBy;
        if (!groupParts.isEmpty()) {
            // SQLite groups by the reduced list; the picked form keeps every item, for its rows
            // come through a condition.
            groupBy = QStringLiteral(" GROUP BY ")
                      + GroupingNeeded(select, !whereTerms.isEmpty(), s, groupParts, groupTyped).join(QStringLiteral(", "));
            pickedGroupBy = QStringLiteral(" GROUP BY ") + groupParts.join(QStringLiteral(", "));
        }
        tail += groupBy;
        // When no term was pinned, HAVING is emitted as written; when every term was pinned, no
        // HAVING is written.
        if (havingTerms.size() == havingTermCount && select.having) {
            const Typed h = EmitCondition(*select.having, s, Clause::Having);
            CheckGrouped(h);
            tail += QStringLiteral(" HAVING ") + h.sql;
        } else if (!havingTerms.empty()) {
            QStringList parts;
            for (const Expr* term : havingTerms) {
                const Typed h = EmitCondition(*term, s, Clause::Having);
                CheckGrouped(h);
                parts << h.sql;
            }
            tail += QStringLiteral(" HAVING ") + (parts.size() == 1 ? parts[0] : u'(' + parts.join(QStringLiteral(") AND (")) + u')');
        }
        if (!select.orderBy.empty()) {
            QStringList parts;
            for (const OrderItem& o : select.orderBy) {
                const Typed t = EmitValue(*o.expr, s, Clause::OrderBy);
                if (s.aggregateQuery)
                    CheckGrouped(t);
                QString part = IsTextType(t.type) && !t.storedColumn ? dialect.WithTextCollation(t.sql) : t.sql;
                if (o.descending)
                    part += QStringLiteral(" DESC");
                parts << part;
            }
            tail += QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
        }
        if (select.top >= 0) {
            // Jet's TOP keeps every row that ties with the last one in the order; a plain row
            // limit would drop some of them, so only an unordered TOP is taken.
            if (!select.orderBy.empty())
                Raise(dao::errOperationNotSupported,
                      QCoreApplication::translate("Dao", "TOP together with ORDER BY is not supported."));
            // Only reached without ORDER BY, so the limit drops no tie.
            tail += dialect.Limit(select.top);
        }
        r.tailSql = tail;
        if (s.aggregateQuery && select.top < 0) {
            // For an aggregate query without TOP the group tail is everything after the WHERE; the
            // picked tail swaps the reduced GROUP BY for the full one. An aggregate query with no
            // GROUP BY, HAVING or ORDER BY has an empty group tail and is not grouped.
            r.groupTailSql = tail.mid(groupTailAt);
            r.pickedGroupTailSql = pickedGroupBy + tail.mid(groupTailAt + groupBy.size());
        }

        r.sql = QStringLiteral("SELECT ") + (select.distinct ? QStringLiteral("DISTINCT ") : QString()) + r.itemsSql;
        // A SELECT with no sources has no FROM.
        if (!r.fromSql.isEmpty())
            r.sql += QStringLiteral(" FROM ") + r.fromSql;
        // The head ends before any WHERE, for the grouped forms to append their own.
        r.headSql = r.sql;
        r.sql += tail;

        bool perRow = false;
        for (const Source& src : s.sources)
            perRow = perRow || !src.correlatedFrom.isEmpty();
        // Only a grouped query that reads a joined query per row counts as reading per row.
        r.readsPerRow = r.pickedReadsPerRow = perRow && !r.groupTailSql.isEmpty();
        if (!r.groupTailSql.isEmpty()) {
            if (s.wholeForPicked) {
                // Translated again with rows picked, so joins read whole here are read per row in
                // the picked form; that inner pass reads every such join per row, so it makes no
                // further pass.
                const SelectResult picked = TranslateSelect(select, true);
                r.pickedHeadSql = picked.headSql;
                r.pickedWhereSql = picked.whereSql;
                r.pickedGroupTailSql = picked.pickedGroupTailSql;
                r.pickedReadsPerRow = picked.readsPerRow;
            } else {
                r.pickedHeadSql = r.headSql;
                r.pickedWhereSql = r.whereSql;
            }
        }

        // Requires one unjoined stored table, with no grouping and no DISTINCT.
        r.singleTable = select.from.size() == 1 && !select.from[0]->isJoin && s.sources.size() == 1 &&
                        s.sources[0].table && !s.aggregateQuery && !select.distinct;
        if (r.singleTable) {
            r.tableFromSql = fromTexts[0];
            r.rowKey = dialect.RowKey(s.sources[0].quoted);
            for (size_t i = 0; i < r.columns.size(); ++i) {
                const Typed& t = typed[i];
                // Plain stored non-counter columns may be written back, each to its base column.
                if (s.items[i].expr->kind == Expr::Kind::Name && t.storedColumn && !t.counter) {
                    r.columns[i].updatable = true;
                    r.columns[i].baseColumn = t.column;
                }
            }
        }
        return r;
    }

    // ---- action statements -----------------------------------------------------------------

    const TableInfo& TargetTable(const TableRef& ref) const
    {
        // Saved queries are not written through, and a name that is neither table nor query cannot
        // be opened.
        if (const TableInfo* table = catalog.FindTable(ref.name))
            return *table;
        if (catalog.FindQuery(ref.name))
            Raise(dao::errNotUpdatable, QCoreApplication::translate("Dao", "Operation must use an updatable query."));
        Raise(dao::errCannotOpenTable,
              QCoreApplication::translate("Dao", "The database engine cannot find the input table or query '%1'. Make sure it exists and "
                                                 "that its name is spelled correctly.")
                  .arg(ref.name));
    }

    // Action statements work on one stored table; the alias, when given, names it.
    Scope TableScope(const TableRef& ref, const TableInfo& table, QString& fromText) const
    {
        Scope s;
        Source src;
        src.table = &table;
        src.name = ref.alias.isEmpty() ? table.name : ref.alias;
        src.quoted = dialect.QuoteIdentifier(src.name);
        fromText = ref.alias.isEmpty() ? src.quoted
                                       : dialect.QuoteIdentifier(table.name) + QStringLiteral(" AS ") + src.quoted;
        s.sources.push_back(src);
        return s;
    }

    const ColumnInfo& TargetColumn(const TableInfo& table, const Expr& name, int error) const
    {
        // Columns match case-insensitively and come back with the catalog's spelling.
        for (const ColumnInfo& c : table.columns)
            if (SameName(c.name, name.name))
                return c;
        // The error number chooses the message: INSERT names the field, others name the whole
        // expression.
        if (error == dao::errUnknownInsertField)
            Raise(error, QCoreApplication::translate("Dao", "The INSERT INTO statement contains the following unknown field name: '%1'.")
                             .arg(name.name));
        Raise(error, QCoreApplication::translate("Dao", "The database engine does not recognize '%1' as a valid field name or expression.")
                         .arg(ExprText(name)));
    }

    QString TranslateDelete(const JetStatement& stmt)
    {
        const TableInfo& table = TargetTable(*stmt.table);
        QString from;
        Scope s = TableScope(*stmt.table, table, from);
        QString sql = QStringLiteral("DELETE FROM ") + from;
        // The WHERE condition resolves names against the target table only; aggregates in it
        // raise.
        if (stmt.where)
            sql += QStringLiteral(" WHERE ") + EmitCondition(*stmt.where, s, Clause::Where).sql;
        return sql;
    }

    QString TranslateUpdate(const JetStatement& stmt)
    {
        const TableInfo& table = TargetTable(*stmt.table);
        QString from;
        Scope s = TableScope(*stmt.table, table, from);
        QStringList sets;
        for (const Assignment& a : stmt.assignments) {
            // An unknown target column raises as an unknown name.
            const ColumnInfo& column = TargetColumn(table, *a.target, dao::errUnknownName);
            sets << dialect.QuoteIdentifier(column.name) + QStringLiteral(" = ") +
                        EmitValue(*a.value, s, Clause::Values).sql;
        }
        QString sql = QStringLiteral("UPDATE ") + from + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        if (stmt.where)
            sql += QStringLiteral(" WHERE ") + EmitCondition(*stmt.where, s, Clause::Where).sql;
        return sql;
    }

    QString TranslateInsert(const JetStatement& stmt)
    {
        const TableInfo& table = TargetTable(*stmt.table);
        QStringList targets;
        for (const auto& c : stmt.columns)
            targets << dialect.QuoteIdentifier(TargetColumn(table, *c, dao::errUnknownInsertField).name);
        QString body;
        if (stmt.select) {
            const SelectResult r = TranslateSelect(*stmt.select);
            // Without a column list, each result column's name must be a column of the target
            // table.
            if (targets.isEmpty()) {  // Jet appends by name
                for (const ResultColumn& c : r.columns) {
                    Expr name;
                    name.name = c.name;
                    targets << dialect.QuoteIdentifier(TargetColumn(table, name, dao::errUnknownInsertField).name);
                }
            }
            // The value count must match the target columns.
            if (targets.size() != qsizetype(r.columns.size()))
                Raise(dao::errValueCount, QCoreApplication::translate("Dao", "Number of query values and destination fields are not the same."));
            body = r.sql;
        } else {
            // Without a column list, values go to every table column in catalog order.
            if (targets.isEmpty())
                for (const ColumnInfo& c : table.columns)
                    targets << dialect.QuoteIdentifier(c.name);
            if (targets.size() != qsizetype(stmt.values.size()))
                Raise(dao::errValueCount, QCoreApplication::translate("Dao", "Number of query values and destination fields are not the same."));
            // A scope with no sources turns every name in VALUES into a parameter.
            Scope none;
            QStringList values;
            for (const auto& v : stmt.values)
                values << EmitValue(*v, none, Clause::Values).sql;
            body = QStringLiteral("VALUES (") + values.join(QStringLiteral(", ")) + u')';
        }
        return QStringLiteral("INSERT INTO %1 (%2) %3")
            .arg(dialect.QuoteIdentifier(table.name), targets.join(QStringLiteral(", ")), body);
    }

    // ---- filters ---------------------------------------------------------------------------

    Scope ColumnsScope(const std::vector<ResultColumn>& columns) const
    {
        Scope s;
        Source src;
        src.bare = true;
        src.columns = columns;
        s.sources.push_back(src);
        s.allowParameters = false;
        return s;
    }
};

JetTranslator::JetTranslator(const Catalog& catalog, const SqliteDialect& dialect)
    : impl_(std::make_unique<Impl>(catalog, dialect))
{
}

JetTranslator::~JetTranslator() = default;

// Parsing, declaring parameters and loading saved queries come first, since translation reads
// loaded queries through QueryResult.
Statement JetTranslator::Translate(const QString& jetText)
{
    Impl& m = *impl_;
    const JetStatement stmt = JetParser(jetText).ParseStatement();
    m.Declare(stmt.parameters);
    m.LoadStatement(stmt);
    Statement out;
    switch (stmt.kind) {
    case StmtKind::Select: {
        const SelectResult r = m.TranslateSelect(*stmt.select);
        out.kind = StatementKind::Select;
        out.sql = r.sql;
        out.columns = r.columns;
        // Only a query with a grouped tail is given a grouped form.
        if (!r.groupTailSql.isEmpty())
            out.grouped = Impl::GroupedOf(r);
        if (r.singleTable) {
            out.baseTable = m.catalog.FindTable(stmt.select->from[0]->name)->name;
            // The row key is prepended to the items, with the tail kept.
            out.keyedSql = QStringLiteral("SELECT %1, %2 FROM %3%4").arg(r.rowKey, r.itemsSql, r.fromSql, r.tailSql);
            // The stored columns are named but never read: SQLite plans the keys' select over the
            // columns the rows read, and so reads the keys in the rows' order.
            QStringList reads, readNames;
            for (qsizetype i = 0; i < r.readColumns.size(); ++i) {
                // Each stored column the items read gets a name __read1, __read2 and so on.
                const QString name = m.dialect.QuoteIdentifier(QStringLiteral("__read%1").arg(i + 1));
                reads << r.readColumns[i] + QStringLiteral(" AS ") + name;
                readNames << QStringLiteral(" WHEN 0 THEN q.") + name;
            }
            out.keysSql = QStringLiteral("SELECT %1, %2%3%4 FROM %5%6")
                              .arg(r.rowKey, r.itemsSql, reads.isEmpty() ? QString() : QStringLiteral(", "),
                                   reads.join(QStringLiteral(", ")), r.fromSql, r.tailSql);
            // WHEN 0 is never true, so the CASE names the columns without reading them.
            if (!readNames.isEmpty())
                out.keysReadSql = QStringLiteral("CASE") + readNames.join(QString()) + QStringLiteral(" END");
            // The key is numbered after every parameter: with two parameters it is ?3.
            out.rowByKeySql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
                                  .arg(r.itemsSql, r.tableFromSql, r.rowKey)
                                  .arg(m.params.size() + 1);
            // Reads every row of the table with its key, with no WHERE.
            out.rowsByKeySql = QStringLiteral("SELECT %1, %2 FROM %3").arg(r.rowKey, r.itemsSql, r.tableFromSql);
            out.rowKeySql = r.rowKey;
        }
        break;
    }
    case StmtKind::Delete:
        out.kind = StatementKind::Delete;
        out.sql = m.TranslateDelete(stmt);
        break;
    case StmtKind::Update:
        out.kind = StatementKind::Update;
        out.sql = m.TranslateUpdate(stmt);
        break;
    case StmtKind::Insert:
        out.kind = StatementKind::Insert;
        out.sql = m.TranslateInsert(stmt);
        break;
    }
    // Reports every parameter the translator holds.
    out.parameters = m.params;
    return out;
}

// Translates a filter against result columns; literals go into bound when it is given, numbered
// from firstBound, and into the SQL otherwise.
QString JetTranslator::Criteria(const QString& jetCriteria, const std::vector<ResultColumn>& columns,
                                std::vector<TVariant>* bound, int firstBound)
{
    const ExprPtr e = JetParser(jetCriteria).ParseCriteria();
    Scope s = impl_->ColumnsScope(columns);
    impl_->bound = bound;
    impl_->firstBound = firstBound;
    // Criteria refuses aggregates, and unknown names raise since the scope refuses parameters.
    const QString sql = impl_->EmitCondition(*e, s, Clause::Criteria).sql;
    impl_->bound = nullptr;
    return sql;
}

// Translates a filter so it can apply to a grouped query's rows before grouping; nullopt when it
// calls a function or names a non-grouping column.
std::optional<QString> JetTranslator::GroupCriteria(const QString& jetCriteria, const std::vector<ResultColumn>& columns,
                                                    std::vector<TVariant>& bound, int firstBound)
{
    const ExprPtr e = JetParser(jetCriteria).ParseCriteria();
    // Any call, aggregate or not, keeps the filter on the grouped result.
    if (CallsFunction(*e))
        return std::nullopt;
    Scope s = impl_->ColumnsScope(columns);
    // Names resolve to their grouping expressions through FindColumn.
    s.sources[0].grouping = true;
    impl_->bound = &bound;
    impl_->firstBound = firstBound;
    QString sql;
    // bound is cleared whether the emit succeeds or throws.
    try {
        sql = impl_->EmitCondition(*e, s, Clause::Criteria).sql;
    } catch (...) {
        impl_->bound = nullptr;
        throw;
    }
    impl_->bound = nullptr;
    // A non-grouping column cannot be read before grouping, so the filter is given up.
    if (s.namesUngrouped)
        return std::nullopt;
    return sql;
}

// Translates a sort list against result columns; literals are written into the SQL, since bound is
// unset here.
QString JetTranslator::Sort(const QString& jetSort, const std::vector<ResultColumn>& columns)
{
    const std::vector<OrderItem> items = JetParser(jetSort).ParseSortList();
    Scope s = impl_->ColumnsScope(columns);
    QStringList parts;
    for (const OrderItem& o : items) {
        const Typed t = impl_->EmitValue(*o.expr, s, Clause::Criteria);
        // Text gets the text collation even for a stored column, unlike ORDER BY in
        // TranslateSelect.
        QString part = IsTextType(t.type) ? impl_->dialect.WithTextCollation(t.sql) : t.sql;
        if (o.descending)
            part += QStringLiteral(" DESC");
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace jet
