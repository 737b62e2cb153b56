/*
 * Parses report expression text once, at construction, into a tree of TNode by recursive descent,
 * then walks that tree against a context that supplies field values. Aggregate functions keep
 * running totals in their own nodes: Reset clears them, Accumulate adds the current row to each,
 * and Evaluate reads them out, so a group is computed by Reset, then Accumulate for each row, then
 * Evaluate. Check walks the same tree to validate every field reference. All errors, in parsing
 * and in evaluation, go through Fail.
 */
#include "platform/report/ReportExpression.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportFormat.h"
#include "platform/toolkit/NumberMask.h"
#include "platform/toolkit/DateTime.h"

#include <QCoreApplication>
#include <cmath>
#include <vector>

enum class TNodeKind { Constant, Field, Negate, Not, Binary, Function };

// One node type serves every kind; which fields matter depends on kind, and args owns the child
// nodes.
struct TReportExpression::TNode {
    TNodeKind kind = TNodeKind::Constant;
    TVariant value;       // constants
    QString dataSet;      // fields
    QString field;
    QString name;         // operator or upper-case function name
    std::vector<std::unique_ptr<TNode>> args;
    // aggregate state
    double sum = 0.0;
    qint64 count = 0;
    TVariant extreme;
};

namespace {

using TNode = TReportExpression::TNode;

// Errors here carry no element name.
[[noreturn]] void Fail(const QString& message)
{
    ReportError(QString(), message);
}

enum class TTokenKind { End, Number, Text, Name, Symbol };

struct TToken {
    TTokenKind kind = TTokenKind::End;
    QString text;
    double number = 0.0;
};

// Holds one token of lookahead; the constructor reads the first token, so Current is valid at
// once, and at the end of the text it stays an End token.
class TLexer {
public:
    explicit TLexer(const QString& text) : text_(text) { Advance(); }
    const TToken& Current() const { return token_; }

    void Advance()
    {
        while (at_ < text_.size() && text_.at(at_).isSpace())
            ++at_;
        token_ = TToken();
        if (at_ >= text_.size())
            return;
        const QChar c = text_.at(at_);
        // A number must start with a digit; a leading dot is read as a symbol.
        if (c.isDigit())
            ReadNumber();
        else if (c == u'\'' || c == u'"')
            ReadText(c);
        else if (c.isLetter() || c == u'_')
            ReadName();
        else
            ReadSymbol();
    }

private:
    void ReadNumber()
    {
        const qsizetype start = at_;
        while (at_ < text_.size() && (text_.at(at_).isDigit() || text_.at(at_) == u'.'))
            ++at_;
        token_.kind = TTokenKind::Number;
        token_.text = text_.mid(start, at_ - start);
        bool ok = false;
        token_.number = token_.text.toDouble(&ok);
        if (!ok)
            Fail(QCoreApplication::translate("Toolkit", "'%1' is not a valid number").arg(token_.text));
    }

    // A quote inside a text is written twice.
    void ReadText(QChar quote)
    {
        // Skips the opening quote; either ' or " may open a text, and only the same character
        // closes it. 'it''s' reads as it's.
        ++at_;
        token_.kind = TTokenKind::Text;
        for (;;) {
            if (at_ >= text_.size())
                Fail(QCoreApplication::translate("Report", "Unterminated text in expression"));
            const QChar c = text_.at(at_++);
            if (c == quote) {
                if (at_ < text_.size() && text_.at(at_) == quote) {
                    token_.text += quote;
                    ++at_;
                    continue;
                }
                return;
            }
            token_.text += c;
        }
    }

    void ReadName()
    {
        const qsizetype start = at_;
        while (at_ < text_.size() && (text_.at(at_).isLetterOrNumber() || text_.at(at_) == u'_'))
            ++at_;
        token_.kind = TTokenKind::Name;
        token_.text = text_.mid(start, at_ - start);
    }

    void ReadSymbol()
    {
        static const QString pairs[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        token_.kind = TTokenKind::Symbol;
        // Two-character operators are tried first, so <= is not read as < followed by =.
        for (const QString& pair : pairs) {
            if (text_.mid(at_, 2) == pair) {
                token_.text = pair;
                at_ += 2;
                return;
            }
        }
        const QChar c = text_.at(at_);
        // Any other single character outside this set is an error.
        if (!QStringLiteral("+-*/=<>(),.").contains(c))
            Fail(QCoreApplication::translate("Report", "Unexpected character '%1' in expression").arg(c));
        token_.text = c;
        ++at_;
    }

    QString text_;
    qsizetype at_ = 0;
    TToken token_;
};

// The allowed number of arguments and whether the function is an aggregate.
struct TFunctionInfo {
    const char* name;
    int minArgs;
    int maxArgs;
    bool aggregate;
};

// Names are upper-case because the parser upper-cases names before looking them up.
constexpr TFunctionInfo Functions[] = {
    {"IF", 3, 3, false},    {"SUM", 1, 1, true},   {"COUNT", 0, 1, true}, {"MIN", 1, 1, true},
    {"MAX", 1, 1, true},    {"AVERAGE", 1, 1, true}, {"STR", 1, 1, false}, {"UPPER", 1, 1, false},
    {"LOWER", 1, 1, false}, {"COPY", 3, 3, false}, {"FORMATNUMERIC", 2, 2, false},
    {"INT", 1, 1, false},   {"FRAC", 1, 1, false}, {"DATE", 0, 0, false}, {"TIME", 0, 0, false},
};

const TFunctionInfo* FindFunction(const QString& upperName)
{
    for (const TFunctionInfo& f : Functions)
        if (upperName == QLatin1String(f.name))
            return &f;
    return nullptr;
}

bool IsAggregateNode(const TNode& node)
{
    if (node.kind != TNodeKind::Function)
        return false;
    const TFunctionInfo* f = FindFunction(node.name);
    return f && f->aggregate;
}

bool ContainsAggregate(const TNode& node)
{
    // Walks the whole subtree, so an aggregate nested anywhere counts.
    if (IsAggregateNode(node))
        return true;
    for (const auto& arg : node.args)
        if (ContainsAggregate(*arg))
            return true;
    return false;
}

// Precedence from loosest to tightest: OR, AND, NOT, comparison, + and -, * and /, unary sign,
// then primary; the loops make binary operators left-associative, so 8-2-1 is (8-2)-1.
class TParser {
public:
    explicit TParser(const QString& text) : lexer_(text) {}

    std::unique_ptr<TNode> ParseAll()
    {
        // Empty or all-space text is an error.
        if (lexer_.Current().kind == TTokenKind::End)
            Fail(QCoreApplication::translate("Report", "Empty expression"));
        auto node = ParseOr();
        // Anything left over after a complete expression is an error.
        if (lexer_.Current().kind != TTokenKind::End)
            Fail(QCoreApplication::translate("Report", "Unexpected '%1' in expression").arg(lexer_.Current().text));
        return node;
    }

private:
    bool IsSymbol(const char* s) const
    {
        return lexer_.Current().kind == TTokenKind::Symbol && lexer_.Current().text == QLatin1String(s);
    }

    bool IsKeyword(const char* k) const
    {
        return lexer_.Current().kind == TTokenKind::Name &&
               lexer_.Current().text.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
    }

    void Expect(const char* s)
    {
        if (!IsSymbol(s))
            Fail(QCoreApplication::translate("Report", "'%1' expected in expression").arg(QLatin1String(s)));
        lexer_.Advance();
    }

    static std::unique_ptr<TNode> Binary(const QString& op, std::unique_ptr<TNode> a, std::unique_ptr<TNode> b)
    {
        auto node = std::make_unique<TNode>();
        node->kind = TNodeKind::Binary;
        node->name = op;
        node->args.push_back(std::move(a));
        node->args.push_back(std::move(b));
        return node;
    }

    std::unique_ptr<TNode> ParseOr()
    {
        auto node = ParseAnd();
        while (IsKeyword("OR")) {
            lexer_.Advance();
            node = Binary(QStringLiteral("OR"), std::move(node), ParseAnd());
        }
        return node;
    }

    std::unique_ptr<TNode> ParseAnd()
    {
        auto node = ParseNot();
        while (IsKeyword("AND")) {
            lexer_.Advance();
            node = Binary(QStringLiteral("AND"), std::move(node), ParseNot());
        }
        return node;
    }

    std::unique_ptr<TNode> ParseNot()
    {
        // NOT binds looser than comparison, so NOT a = b means NOT (a = b), and NOT NOT a nests.
        if (IsKeyword("NOT")) {
            lexer_.Advance();
            auto node = std::make_unique<TNode>();
            node->kind = TNodeKind::Not;
            node->args.push_back(ParseNot());
            return node;
        }
        return ParseComparison();
    }

    std::unique_ptr<TNode> ParseComparison()
    {
        auto node = ParseSum();
        // At most one comparison per level: a = b = c parses a = b, leaves the second = unread,
        // and ParseAll then reports it.
        for (const char* op : {"=", "<>", "<", ">", "<=", ">="}) {
            if (IsSymbol(op)) {
                lexer_.Advance();
                return Binary(QLatin1String(op), std::move(node), ParseSum());
            }
        }
        return node;
    }

    std::unique_ptr<TNode> ParseSum()
    {
        auto node = ParseProduct();
        while (IsSymbol("+") || IsSymbol("-")) {
            const QString op = lexer_.Current().text;
            lexer_.Advance();
            node = Binary(op, std::move(node), ParseProduct());
        }
        return node;
    }

    std::unique_ptr<TNode> ParseProduct()
    {
        auto node = ParseUnary();
        while (IsSymbol("*") || IsSymbol("/")) {
            const QString op = lexer_.Current().text;
            lexer_.Advance();
            node = Binary(op, std::move(node), ParseUnary());
        }
        return node;
    }

    std::unique_ptr<TNode> ParseUnary()
    {
        // Unary minus binds tighter than *, so -a*b is (-a)*b; a leading + is dropped, so +-2 is
        // -2.
        if (IsSymbol("-")) {
            lexer_.Advance();
            auto node = std::make_unique<TNode>();
            node->kind = TNodeKind::Negate;
            node->args.push_back(ParseUnary());
            return node;
        }
        if (IsSymbol("+")) {
            lexer_.Advance();
            return ParseUnary();
        }
        return ParsePrimary();
    }

    std::unique_ptr<TNode> ParsePrimary()
    {
        // Copied, since Advance overwrites the current token.
        const TToken token = lexer_.Current();
        auto node = std::make_unique<TNode>();
        switch (token.kind) {
        case TTokenKind::Number:
            lexer_.Advance();
            node->value = token.number;
            return node;
        case TTokenKind::Text:
            lexer_.Advance();
            node->value = token.text;
            return node;
        case TTokenKind::Name:
            lexer_.Advance();
            return ParseName(token.text, std::move(node));
        case TTokenKind::Symbol:
            if (token.text == QStringLiteral("(")) {
                lexer_.Advance();
                auto inner = ParseOr();
                Expect(")");
                return inner;
            }
            break;
        case TTokenKind::End:
            Fail(QCoreApplication::translate("Report", "Unexpected end of expression"));
        }
        Fail(QCoreApplication::translate("Report", "Unexpected '%1' in expression").arg(token.text));
    }

    std::unique_ptr<TNode> ParseName(const QString& name, std::unique_ptr<TNode> node)
    {
        // Tried in order: a call when ( follows, then TRUE or FALSE, then the zero-argument
        // functions DATE and TIME without parentheses, and otherwise a field. A bare field named
        // Date is therefore read as the function; ds.Date reaches it as a field.
        const QString upper = name.toUpper();
        if (IsSymbol("("))
            return ParseCall(upper, std::move(node));
        if (upper == QStringLiteral("TRUE") || upper == QStringLiteral("FALSE")) {
            node->value = upper == QStringLiteral("TRUE");
            return node;
        }
        if (const TFunctionInfo* f = FindFunction(upper); f && f->minArgs == 0) {
            node->kind = TNodeKind::Function;
            node->name = upper;
            return node;
        }
        node->kind = TNodeKind::Field;
        node->field = name;
        // ds.field sets the data set name; a bare name leaves it empty for the context to resolve.
        if (IsSymbol(".")) {
            lexer_.Advance();
            if (lexer_.Current().kind != TTokenKind::Name)
                Fail(QCoreApplication::translate("Report", "Field name expected after '%1.'").arg(name));
            node->dataSet = name;
            node->field = lexer_.Current().text;
            lexer_.Advance();
        }
        return node;
    }

    std::unique_ptr<TNode> ParseCall(const QString& upper, std::unique_ptr<TNode> node)
    {
        const TFunctionInfo* f = FindFunction(upper);
        // Unknown names fail before the ( is consumed.
        if (!f)
            Fail(QCoreApplication::translate("Report", "Unknown function %1").arg(upper));
        lexer_.Advance();  // (
        node->kind = TNodeKind::Function;
        node->name = upper;
        if (!IsSymbol(")")) {
            node->args.push_back(ParseOr());
            while (IsSymbol(",")) {
                lexer_.Advance();
                node->args.push_back(ParseOr());
            }
        }
        Expect(")");
        // The argument count is checked only after parsing, against the table's range; COUNT()
        // with no argument is allowed and counts rows.
        const int count = int(node->args.size());
        if (count < f->minArgs || count > f->maxArgs)
            Fail(QCoreApplication::translate("Report", "Wrong number of arguments to %1").arg(upper));
        // An aggregate inside another, such as SUM(COUNT()), is refused, since Accumulate does not
        // descend into an aggregate's arguments.
        if (f->aggregate)
            for (const auto& arg : node->args)
                if (ContainsAggregate(*arg))
                    Fail(QCoreApplication::translate("Report", "%1 cannot hold another aggregate").arg(upper));
        return node;
    }

    TLexer lexer_;
};

bool IsNumberLike(const TVariant& v)
{
    // Clear, numeric, boolean and date values compare as numbers; text does not.
    return v.IsClear() || v.IsNumeric() || v.Type() == TVarType::Boolean || v.Type() == TVarType::Date;
}

double ToNumber(const TVariant& v)
{
    // A clear value counts as 0 and a boolean as 1 or 0; text is parsed after trimming, so ' 12 '
    // gives 12 and 'abc' raises an error.
    if (v.IsClear())
        return 0.0;
    if (v.Type() == TVarType::Boolean)
        return v.AsBoolean() ? 1.0 : 0.0;
    if (v.IsText()) {
        bool ok = false;
        const double d = v.AsString().trimmed().toDouble(&ok);
        if (!ok)
            Fail(QCoreApplication::translate("Toolkit", "'%1' is not a valid number").arg(v.AsString()));
        return d;
    }
    return v.AsFloat();
}

bool ToBoolean(const TVariant& v)
{
    if (v.IsClear())
        return false;
    if (v.Type() == TVarType::Boolean)
        return v.AsBoolean();
    if (v.IsText()) {
        const QString t = v.AsString().trimmed();
        // Text is true only for TRUE in any case, 1 or -1; any other number is true when nonzero.
        return t.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("1") ||
               t == QStringLiteral("-1");
    }
    return v.AsFloat() != 0.0;
}

int Compare(const TVariant& a, const TVariant& b)
{
    if (IsNumberLike(a) && IsNumberLike(b)) {
        const double x = ToNumber(a);
        const double y = ToNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // When either side is text, both are compared as formatted text, so 10 against '9' compares
    // "10" with "9" and 10 is the smaller.
    return FormatValue(a).compare(FormatValue(b));
}

TVariant Arithmetic(const QString& op, const TVariant& a, const TVariant& b)
{
    // + with any text operand joins the formatted values: 1 + 'a' gives 1a.
    if (op == QStringLiteral("+") && (a.IsText() || b.IsText()))
        return FormatValue(a) + FormatValue(b);
    const double x = ToNumber(a);
    const double y = ToNumber(b);
    if (op == QStringLiteral("+")) {
        // Only + keeps a date: a date plus 1 is the next day, while a date minus a date is a plain
        // number of days.
        if (a.Type() == TVarType::Date || b.Type() == TVarType::Date)
            return TVariant::FromDate(x + y);
        return x + y;
    }
    if (op == QStringLiteral("-"))
        return x - y;
    if (op == QStringLiteral("*"))
        return x * y;
    // Only / reaches this point, after +, - and * have returned.
    if (y == 0.0)
        Fail(QCoreApplication::translate("Report", "Division by zero"));
    return x / y;
}

TVariant EvaluateNode(const TNode& node, const TExpressionContext& context);

TVariant EvaluateBinary(const TNode& node, const TExpressionContext& context)
{
    const QString& op = node.name;
    // AND and OR evaluate their right side only when the left does not decide, so a field there
    // may go unread.
    if (op == QStringLiteral("AND"))
        return ToBoolean(EvaluateNode(*node.args[0], context)) && ToBoolean(EvaluateNode(*node.args[1], context));
    if (op == QStringLiteral("OR"))
        return ToBoolean(EvaluateNode(*node.args[0], context)) || ToBoolean(EvaluateNode(*node.args[1], context));
    const TVariant a = EvaluateNode(*node.args[0], context);
    const TVariant b = EvaluateNode(*node.args[1], context);
    // The six comparisons return booleans; every other operator is arithmetic.
    if (op == QStringLiteral("="))
        return Compare(a, b) == 0;
    if (op == QStringLiteral("<>"))
        return Compare(a, b) != 0;
    if (op == QStringLiteral("<"))
        return Compare(a, b) < 0;
    if (op == QStringLiteral(">"))
        return Compare(a, b) > 0;
    if (op == QStringLiteral("<="))
        return Compare(a, b) <= 0;
    if (op == QStringLiteral(">="))
        return Compare(a, b) >= 0;
    return Arithmetic(op, a, b);
}

TVariant AggregateValue(const TNode& node)
{
    if (node.name == QStringLiteral("SUM"))
        return node.sum;
    if (node.name == QStringLiteral("COUNT"))
        return node.count;
    // An AVERAGE over no counted values is Null rather than a division by zero; SUM over nothing
    // is 0.
    if (node.name == QStringLiteral("AVERAGE"))
        return node.count ? TVariant(node.sum / double(node.count)) : TVariant::Null();
    // MIN and MAX are Null until a value has been seen.
    return node.extreme.IsEmpty() ? TVariant::Null() : node.extreme;
}

TVariant EvaluateFunction(const TNode& node, const TExpressionContext& context)
{
    // An aggregate returns its accumulated state; its arguments are not evaluated here.
    if (IsAggregateNode(node))
        return AggregateValue(node);
    const QString& f = node.name;
    auto arg = [&](int i) { return EvaluateNode(*node.args[size_t(i)], context); };
    if (f == QStringLiteral("IF"))
        return ToBoolean(arg(0)) ? arg(1) : arg(2);
    if (f == QStringLiteral("STR"))
        return FormatValue(arg(0));
    if (f == QStringLiteral("UPPER"))
        return FormatValue(arg(0)).toUpper();
    if (f == QStringLiteral("LOWER"))
        return FormatValue(arg(0)).toLower();
    if (f == QStringLiteral("COPY")) {
        // COPY takes a 1-based start and a count, both truncated to whole numbers; start is raised
        // to 1 and count to 0, so COPY('abcdef', 2, 3) gives bcd and a start of 0 acts as 1.
        const qsizetype start = qMax<qsizetype>(qsizetype(ToNumber(arg(1))), 1);
        const qsizetype count = qMax<qsizetype>(qsizetype(ToNumber(arg(2))), 0);
        return FormatValue(arg(0)).mid(start - 1, count);
    }
    if (f == QStringLiteral("FORMATNUMERIC"))
        return FormatNumberByMask(FormatValue(arg(0)), ToNumber(arg(1)));
    if (f == QStringLiteral("INT"))
        return std::trunc(ToNumber(arg(0)));
    if (f == QStringLiteral("FRAC")) {
        const double v = ToNumber(arg(0));
        return v - std::trunc(v);
    }
    if (f == QStringLiteral("DATE"))
        return TVariant::FromDate(Date());
    // Every non-aggregate name other than TIME has returned above, and the parser admits only
    // names from the table.
    return TVariant::FromDate(Time());  // TIME
}

TVariant EvaluateNode(const TNode& node, const TExpressionContext& context)
{
    switch (node.kind) {
    case TNodeKind::Constant:
        return node.value;
    case TNodeKind::Field:
        return context.FieldValue(node.dataSet, node.field);
    case TNodeKind::Negate:
        return -ToNumber(EvaluateNode(*node.args[0], context));
    case TNodeKind::Not:
        return !ToBoolean(EvaluateNode(*node.args[0], context));
    case TNodeKind::Binary:
        return EvaluateBinary(node, context);
    case TNodeKind::Function:
        return EvaluateFunction(node, context);
    }
    // Reached only if kind holds a value outside the enum.
    return {};
}

void AddToAggregate(TNode& node, const TExpressionContext& context)
{
    // COUNT() counts every row.
    if (node.args.empty()) {  // COUNT of rows
        ++node.count;
        return;
    }
    const TVariant v = EvaluateNode(*node.args[0], context);
    // A clear value is skipped entirely, so COUNT(x) counts only rows where x has a value and
    // AVERAGE divides by that count: 2, clear, 4 gives SUM 6, COUNT 2, AVERAGE 3.
    if (v.IsClear())
        return;
    ++node.count;
    if (node.name == QStringLiteral("SUM") || node.name == QStringLiteral("AVERAGE")) {
        node.sum += ToNumber(v);
    } else if (node.name == QStringLiteral("MIN")) {
        // The first value seen becomes the extreme, after which Compare decides, numerically or as
        // text as above.
        if (node.extreme.IsEmpty() || Compare(v, node.extreme) < 0)
            node.extreme = v;
    } else if (node.name == QStringLiteral("MAX")) {
        if (node.extreme.IsEmpty() || Compare(v, node.extreme) > 0)
            node.extreme = v;
    }
}

void AccumulateNode(TNode& node, const TExpressionContext& context)
{
    // Stops at an aggregate and otherwise descends, so an aggregate anywhere in the tree is fed,
    // including one in an IF branch that evaluation would not take.
    if (IsAggregateNode(node)) {
        AddToAggregate(node, context);
        return;
    }
    for (auto& arg : node.args)
        AccumulateNode(*arg, context);
}

void ResetNode(TNode& node)
{
    // Clears the whole tree; call it before each new group.
    node.sum = 0.0;
    node.count = 0;
    node.extreme = TVariant();
    for (auto& arg : node.args)
        ResetNode(*arg);
}

void CheckNode(const TNode& node, const TExpressionContext& context)
{
    // Every field reference is checked, including those in branches evaluation may never take.
    if (node.kind == TNodeKind::Field)
        context.CheckField(node.dataSet, node.field);
    for (const auto& arg : node.args)
        CheckNode(*arg, context);
}

}  // namespace

// Parsing happens here, so invalid text raises from the constructor and no half-built expression
// exists.
TReportExpression::TReportExpression(const QString& text) : text_(text), root_(TParser(text).ParseAll()) {}

TReportExpression::~TReportExpression() = default;

bool TReportExpression::IsAggregate() const
{
    // Walks the tree on every call.
    return ContainsAggregate(*root_);
}

void TReportExpression::Check(const TExpressionContext& context) const
{
    CheckNode(*root_, context);
}

TVariant TReportExpression::Evaluate(const TExpressionContext& context) const
{
    return EvaluateNode(*root_, context);
}

void TReportExpression::Accumulate(const TExpressionContext& context)
{
    // Not const, because the running totals live in the tree's nodes.
    AccumulateNode(*root_, context);
}

void TReportExpression::Reset()
{
    ResetNode(*root_);
}
