#include "formula.h"

#include "sql_scalar.h"

#include <vector>

namespace wages {

namespace {

using detail::Scalar;
using detail::ScalarError;

// Every syntax error passes through this throw, and run turns it into the result's error text.
[[noreturn]] void syntax(const char *what)
{
    throw ScalarError{QString::fromLatin1(what)};
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Accepts ASCII only. A non-ASCII digit cannot start a number, but inWord (through isDigit) still
// lets one continue a word.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Letters of any script qualify, so the Chinese placeholder names lex as words. '$' and digits are
// allowed only after the first character.
bool startsWord(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}

bool inWord(QChar c)
{
    return startsWord(c) || c.isDigit() || c == u'$';
}

// text is a view into the formula string and is valid only while that string lives.
struct Token {
    enum class Kind { Number, Word, Op, Open, Close, End };
    Kind kind = Kind::End;
    QStringView text;
};

// Reads tokens one at a time; comments and white space separate them.
class Lexer
{
public:
    explicit Lexer(QStringView text) : m_text(text) {}

    Token next()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            return {};
        const qsizetype start = m_pos;
        const QChar c = m_text[m_pos];
        // ".5" lexes as a number. A lone "." falls through to the default case and throws.
        if (isAsciiDigit(c) || (c == u'.' && m_pos + 1 < m_text.size() && isAsciiDigit(m_text[m_pos + 1])))
            return number(start);
        if (startsWord(c)) {
            while (m_pos < m_text.size() && inWord(m_text[m_pos]))
                ++m_pos;
            return {Token::Kind::Word, m_text.mid(start, m_pos - start)};
        }
        // Every other character throws, e.g. "=" or ",".
        ++m_pos;
        switch (c.unicode()) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '%':
            return {Token::Kind::Op, m_text.mid(start, 1)};
        case '(':
            return {Token::Kind::Open, m_text.mid(start, 1)};
        case ')':
            return {Token::Kind::Close, m_text.mid(start, 1)};
        default:
            syntax("incorrect syntax: a character no formula may hold");
        }
    }

    // True when a line comment ran to the end of the text.
    bool endsInLineComment() const { return m_lineCommentAtEnd; }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (isSpace(c)) {
                ++m_pos;
            } else if (c == u'-' && peek(1) == u'-') {
                while (m_pos < m_text.size() && m_text[m_pos] != u'\n')
                    ++m_pos;
                if (m_pos >= m_text.size())
                    m_lineCommentAtEnd = true;
            } else if (c == u'/' && peek(1) == u'*') {
                skipBlockComment();
            } else {
                return;
            }
        }
    }

    // Block comments nest.
    void skipBlockComment()
    {
        int depth = 0;
        while (m_pos < m_text.size()) {
            if (m_text[m_pos] == u'/' && peek(1) == u'*') {
                ++depth;
                m_pos += 2;
            } else if (m_text[m_pos] == u'*' && peek(1) == u'/') {
                m_pos += 2;
                if (--depth == 0)
                    return;
            } else {
                ++m_pos;
            }
        }
        syntax("missing end comment mark '*/'");
    }

    // Reads digits, an optional fraction and an optional exponent. "1.2.3" is rejected by the
    // check below.
    Token number(qsizetype start)
    {
        while (m_pos < m_text.size() && isAsciiDigit(m_text[m_pos]))
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == u'.') {
            ++m_pos;
            while (m_pos < m_text.size() && isAsciiDigit(m_text[m_pos]))
                ++m_pos;
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == u'+' || m_text[m_pos] == u'-'))
                ++m_pos;
            while (m_pos < m_text.size() && isAsciiDigit(m_text[m_pos]))
                ++m_pos;
        }
        // "12abc" would be a number with a name after it: no expression.
        if (m_pos < m_text.size() && (inWord(m_text[m_pos]) || m_text[m_pos] == u'.'))
            syntax("incorrect syntax after a number");
        return {Token::Kind::Number, m_text.mid(start, m_pos - start)};
    }

    QChar peek(qsizetype ahead) const
    {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar();
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    bool m_lineCommentAtEnd = false;
};

// Operators waiting on the stack: 'u'/'p' are unary minus and plus, '(' an
// open parenthesis.
int precedence(char op)
{
    // Unary operators bind tightest. '(' has 0, so the operator loop never reduces past it.
    switch (op) {
    case 'u':
    case 'p':
        return 3;
    case '*':
    case '/':
    case '%':
        return 2;
    case '+':
    case '-':
        return 1;
    default:
        return 0;
    }
}

// Unary plus leaves the value unchanged. A binary operator pops the right operand and replaces the
// left one with the result.
void reduce(std::vector<Scalar> &values, char op)
{
    if (op == 'u' || op == 'p') {
        if (op == 'u')
            values.back() = detail::negate(values.back());
        return;
    }
    Scalar right = std::move(values.back());
    values.pop_back();
    values.back() = detail::apply(op, values.back(), right);
}

Scalar word(QStringView text, const Formula::Words &words)
{
    // A found name whose value is empty yields NULL. A name the lookup does not know throws.
    if (text.compare(u"NULL", Qt::CaseInsensitive) == 0)
        return Scalar::null();
    if (words) {
        if (const auto value = words(text.toString()))
            return *value ? Scalar::fromMoney(**value) : Scalar::null();
    }
    syntax("a name that is no value");
}

// Shunting-yard with explicit stacks: a text of a million "(" takes no deep recursion.
Scalar evaluate(QStringView text, const Formula::Words &words, bool closedAfter)
{
    Lexer lexer(text);
    std::vector<Scalar> values;
    std::vector<char> ops;
    // The parser alternates between expecting an operand and expecting an operator.
    bool wantOperand = true;
    for (;;) {
        const Token t = lexer.next();
        if (wantOperand) {
            switch (t.kind) {
            case Token::Kind::Number:
                values.push_back(Scalar::literal(t.text));
                wantOperand = false;
                break;
            case Token::Kind::Word:
                values.push_back(word(t.text, words));
                wantOperand = false;
                break;
            case Token::Kind::Open:
                ops.push_back('(');
                break;
            case Token::Kind::Op:
                // In operand position only + and − are allowed, as unary signs, e.g. "2*-3".
                if (t.text[0] != u'-' && t.text[0] != u'+')
                    syntax("incorrect syntax near an operator");
                ops.push_back(t.text[0] == u'-' ? 'u' : 'p');
                break;
            default:
                syntax("incorrect syntax: an operand is missing");
            }
            continue;
        }
        switch (t.kind) {
        case Token::Kind::Op: {
            const char op = char(t.text[0].unicode());
            // Using >= makes operators left-associative: "8-3-2" reduces 8−3 first and gives 3.
            // For "-2*3", the unary minus (3) is reduced before '*' (2), giving −6.
            while (!ops.empty() && precedence(ops.back()) >= precedence(op)) {
                reduce(values, ops.back());
                ops.pop_back();
            }
            ops.push_back(op);
            wantOperand = true;
            break;
        }
        case Token::Kind::Close:
            while (!ops.empty() && ops.back() != '(') {
                reduce(values, ops.back());
                ops.pop_back();
            }
            // A ')' with no matching '(' throws, e.g. "1)".
            if (ops.empty())
                syntax("incorrect syntax near ')'");
            ops.pop_back();
            break;
        case Token::Kind::End:
            if (closedAfter && lexer.endsInLineComment())
                syntax("incorrect syntax: a comment hides the end of the statement");
            while (!ops.empty()) {
                if (ops.back() == '(')
                    syntax("incorrect syntax: a parenthesis is not closed");
                reduce(values, ops.back());
                ops.pop_back();
            }
            // End can only arrive here in operator position, so the value stack holds at least one
            // value. Empty text throws "an operand is missing" instead.
            return values.back();
        default:
            syntax("incorrect syntax: an operator is missing");
        }
    }
}

FormulaResult run(const QString &text, const Formula::Words &words, bool closedAfter)
{
    FormulaResult r;
    try {
        r.value = detail::toMoney(evaluate(text, words, closedAfter));
        r.ok = true;
    } catch (const ScalarError &e) {
        r.error = e.what;
    }
    return r;
}

} // namespace

FormulaResult Formula::check(const QString &text)
{
    return run(text, {}, false);
}

FormulaResult Formula::compute(const QString &text, const Words &words)
{
    // Whitespace-only text succeeds without lexing. Comment-only text goes through run and fails
    // with "operand is missing".
    if (text.trimmed().isEmpty())
        return {true, Money(), {}};
    return run(text, words, true);
}

QString SubstituteBonusVariables(const QString &master, const QString &general, const QString &numbers,
                                 QString formula)
{
    // Each name is replaced by plain text wherever it occurs, e.g. by "12.5".
    formula.replace(QStringLiteral("主推机型总销量"), master);
    formula.replace(QStringLiteral("普通机型总销量"), general);
    formula.replace(QStringLiteral("号码总销量"), numbers);
    return formula;
}

QString SubstituteWageItems(const QStringList &itemIds, QString formula)
{
    for (const QString &id : itemIds) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty()) // an empty id would match between every two characters
            formula.replace(trimmed, QStringLiteral("1"));
    }
    return formula;
}

QString FigureText(Money figure)
{
    QString text = figure.toString(4);
    // Only text containing '.' is trimmed: 12.5000 becomes 12.5 and 3.0000 becomes 3, while 100
    // keeps its zeros.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace wages
