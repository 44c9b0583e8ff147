/*
 * Evaluates one-line arithmetic statements over named double variables with a recursive-descent
 * parser, and keeps numbered expressions whose outputs are recomputed when something they name
 * changes. Evaluate resets the per-statement state, then NextToken, ReadNumber and ReadName feed
 * Expression, Term, Power and Primary. While an expression is recorded, each parsing step is
 * emitted into its Program; later re-evaluations replay those steps through stored variable
 * pointers instead of parsing again, and fall back to the text when a divisor is zero. Variables
 * are heap doubles owned by m_variables until destruction, so the pointers held in steps stay
 * valid.
 */
#include "CCalculator.h"

#include "basalt.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <locale.h>
#include <memory>
#include <utility>

namespace {

// Used by sin and cos to turn degrees into radians, and as the built-in "pi".
constexpr double PI = 3.141592653589793;

// Plain ASCII ranges, so whether a character is a letter or digit never depends on the locale.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Numbers never depend on the user's locale.
locale_t ClassicLocale()
{
    // A function-local static, so the C locale is created once, on the first call, and kept for
    // the life of the program.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// With the C locale, "." is always the decimal point: "1.5" reads 1.5 even under a locale that
// writes a comma.
double ParseDouble(const char* text, char** end) { return strtod_l(text, end, ClassicLocale()); }

// Reads an input statement as "in%d=%lf;" does: the slot number and the value.
bool ScanInputStatement(const std::string& statement, int& number, double& value)
{
    // Like the scanf form, this accepts a sign and leading blanks before each number and ignores
    // text after the value. For example, "in3=2.5" gives 3 and 2.5, and "in3=2.5;x" gives the
    // same.
    const char* p = statement.c_str();
    if (strncmp(p, "in", 2) != 0)
        return false;
    p += 2;
    char* end = nullptr;
    // errno is cleared so that ERANGE can only come from this strtol. long may be wider than int,
    // so the range is checked separately.
    errno = 0;
    long n = strtol(p, &end, 10);
    if (end == p || errno == ERANGE || n < INT_MIN || n > INT_MAX || *end != '=')
        return false;
    p = end + 1;
    double v = ParseDouble(p, &end);
    if (end == p)
        return false;
    number = int(n);
    value = v;
    return true;
}

// "in<n>" when the statement begins with in<n>= (the name an input statement may assign).
std::string LeadingInputName(const std::string& statement)
{
    if (statement.compare(0, 2, "in") != 0)
        return {};
    size_t i = 2;
    while (i < statement.size() && IsDigit(statement[i]))
        ++i;
    // Only digits may follow "in", and "==" is a comparison rather than an assignment. For
    // example, "in12=5" gives "in12", while "in12==5" and "in-1=5" give an empty name.
    if (i == 2 || i >= statement.size() || statement[i] != '=' || (i + 1 < statement.size() && statement[i + 1] == '='))
        return {};
    return statement.substr(0, i);
}

// NaN never compares equal with ==, so two NaNs are taken as the same value here.
bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::tm LocalNow()
{
    // The default local-time source: the current system time, broken down by localtime_r.
    std::time_t now = std::time(nullptr);
    std::tm broken{};
    localtime_r(&now, &broken);
    return broken;
}

}  // namespace

// Saturates instead of overflowing, and truncates toward zero. For example, 3e9 gives INT32_MAX,
// -3.7 gives -3, NaN gives 0, and the infinities take the nearer limit. The bounds let values such
// as 2147483647.9 or -2147483648.5 convert, because their integer part still fits.
int32_t CCalculator::Truncate(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return INT32_MAX;
    if (value <= -2147483649.0)
        return INT32_MIN;
    return int32_t(value);
}

// A null clock means LocalNow. The date fields are read from the clock once here, and ClockTick
// refreshes them later. m_beat and m_interval keep pointers to their variables.
CCalculator::CCalculator(LocalTimeSource clock) : m_clock(clock ? std::move(clock) : LocalTimeSource(&LocalNow))
{
    const std::tm now = m_clock();
    BuiltIn("pi", PI);
    BuiltIn("e", 2.718281828459045);
    m_beat = BuiltIn("beat", 0.0);
    m_interval = BuiltIn("interval", 0.0);
    BuiltIn("year", now.tm_year + 1900);
    BuiltIn("month", now.tm_mon + 1);
    BuiltIn("day", now.tm_mday);
    BuiltIn("hour", now.tm_hour);
    BuiltIn("min", now.tm_min);
    BuiltIn("sec", now.tm_sec);
}

// Every value was allocated by Variable; each one is deleted here and nulled before the table is
// emptied.
CCalculator::~CCalculator()
{
    for (auto* entry = m_variables.GetFirst(); entry; entry = entry->next) {
        delete entry->value;
        entry->value = nullptr;
    }
    m_variables.RemoveAll(false);
}

// A name that already exists keeps its value. The returned pointer stays valid for the
// calculator's life, because each variable is allocated on its own.
double* CCalculator::BuiltIn(const char* name, double value)
{
    double* variable = m_variables.Find(name);
    if (variable)
        return variable;
    variable = Variable(name);
    *variable = value;
    return variable;
}

// The variable of that name, created with 0 when absent. When the table is full the name gets a
// scratch value that no later statement sees.
double* CCalculator::Variable(const std::string& name)
{
    if (double* found = m_variables.Find(name.c_str()))
        return found;
    // One scratch double per thread is shared by every overflowing name and reset to 0 on each
    // use. A step pointing at it could read what another name wrote, so the recording is
    // invalidated.
    static thread_local double scratch;
    // The scratch value is no variable a replay may read.
    if (m_variables.GetCount() >= MAX_VARIABLES) {
        Unrecordable();
        Error("too many names");
        scratch = 0.0;
        return &scratch;
    }
    auto created = std::make_unique<double>(0.0);
    // If the insert fails, the unique_ptr frees the new double.
    if (!m_variables.Insert(name.c_str(), created.get())) {
        Unrecordable();
        scratch = 0.0;
        return &scratch;
    }
    // From here the table owns the double; the destructor frees it.
    return created.release();
}

// Unlike Variable, this never creates a name; false when the name is absent.
bool CCalculator::GetVariable(const char* name, double& value) const
{
    const double* variable = m_variables.Find(name);
    if (!variable)
        return false;
    value = *variable;
    return true;
}

void CCalculator::SetClock(LocalTimeSource clock)
{
    m_clock = clock ? std::move(clock) : LocalTimeSource(&LocalNow);
}

// ---- lexer ----------------------------------------------------------------------------------

bool CCalculator::Peek(char c)
{
    // The character is consumed only on a match, which lets the two-character operators "<<", "<="
    // and "!=" fall back to one character.
    if (m_position < m_end && m_line[size_t(m_position)] == c) {
        ++m_position;
        return true;
    }
    return false;
}

// ";" and a newline end a statement (T_END), while T_EOT marks the end of the text. Any character
// not handled below, a blank included, reports "bad token" and yields T_END.
void CCalculator::NextToken()
{
    if (m_position >= m_end) {
        m_token = T_EOT;
        return;
    }
    const char c = m_line[size_t(m_position++)];
    switch (c) {
    case '\n':
    case ';': m_token = T_END; return;
    case '!':
        if (Peek('=')) {
            m_token = T_NE;
        } else {
            LexError("synthax error");
            m_token = T_END;
        }
        return;
    case '&': m_token = T_BITAND; return;
    case '(': m_token = T_LPAREN; return;
    case ')': m_token = T_RPAREN; return;
    case '*': m_token = T_MUL; return;
    case '+': m_token = T_PLUS; return;
    case '-': m_token = T_MINUS; return;
    case '/': m_token = T_DIV; return;
    case '^': m_token = T_XOR; return;
    case '|': m_token = T_BITOR; return;
    case '~': m_token = T_COMPLEMENT; return;
    // For example, "<<" gives T_SHL and "<=" gives T_LE; in "<<=", the "=" is left to become
    // T_ASSIGN.
    case '<': m_token = Peek('<') ? T_SHL : Peek('=') ? T_LE : T_LT; return;
    case '>': m_token = Peek('>') ? T_SHR : Peek('=') ? T_GE : T_GT; return;
    case '=': m_token = Peek('=') ? T_EQ : T_ASSIGN; return;
    default: break;
    }
    // A leading point starts a number, so ".5" reads 0.5.
    if (IsDigit(c) || c == '.') {
        ReadNumber();
        return;
    }
    if (IsLetter(c)) {
        ReadName(c);
        return;
    }
    LexError("bad token");
    m_token = T_END;
}

// A run of digits and points; its longest prefix that forms a number is the value (1.2.3 is
// 1.2). A run without such a prefix (a lone ".") starts no token.
void CCalculator::ReadNumber()
{
    // Starts one character back, because NextToken has already consumed the first character of the
    // run.
    const int start = m_position - 1;
    while (m_position < m_end && (IsDigit(m_line[size_t(m_position)]) || m_line[size_t(m_position)] == '.'))
        ++m_position;
    // The whole run is consumed even when only a prefix forms the value, so the ".3" of "1.2.3"
    // never becomes a token of its own. "..5" has no digits before its second point and reports
    // "bad token".
    const std::string run = m_line.substr(size_t(start), size_t(m_position - start));
    size_t length = 0;
    size_t digits = 0;
    while (length < run.size() && IsDigit(run[length]))
        ++length, ++digits;
    if (length < run.size() && run[length] == '.') {
        ++length;
        while (length < run.size() && IsDigit(run[length]))
            ++length, ++digits;
    }
    if (digits == 0) {
        LexError("bad token");
        m_token = T_END;
        return;
    }
    // The run holds only digits and points, so no exponent is read: "1e5" is the number 1 followed
    // by the name "e5".
    m_number = ParseDouble(run.substr(0, length).c_str(), nullptr);
    m_token = T_NUMBER;
}

// A name; a word operator at its start is returned as soon as it is complete (order is "or"
// followed by the name "der").
void CCalculator::ReadName(char first)
{
    struct WordOperator {
        const char* text;
        Token token;
    };
    // Compared with the text of a name after each character, in this order.
    static constexpr WordOperator WORDS[] = {
        {"and", T_AND}, {"or", T_OR},     {"not", T_NOT},   {"xor", T_XOR}, {"pow", T_POW},
        {"log", T_LOG}, {"ln", T_LN},     {"sqrt", T_SQRT}, {"inc", T_INC}, {"dec", T_DEC},
        {"sin", T_SIN}, {"cos", T_COS},   {"mod", T_MOD},   {"div", T_IDIV},
    };
    // The longest operator word ("sqrt") has four letters, so longer names skip the comparisons.
    // Another case of the early match: "cost" gives T_COS, followed by the name "t".
    constexpr size_t longestWord = 4;
    m_name.assign(1, first);
    for (;;) {
        for (const WordOperator& word : WORDS) {
            if (m_name.size() <= longestWord && m_name == word.text) {
                m_token = word.token;
                return;
            }
        }
        if (m_position >= m_end)
            break;
        const char c = m_line[size_t(m_position)];
        if (!IsLetter(c) && !IsDigit(c))
            break;
        m_name.push_back(c);
        ++m_position;
    }
    m_token = T_NAME;
}

// ---- grammar --------------------------------------------------------------------------------

double CCalculator::Error(const char* message)
{
    // 1.0 is the value every error path returns. Messages are appended without a separator, and
    // once the statement is aborted further errors are neither counted nor appended.
    if (m_aborted)
        return 1.0;
    ++m_nErrors;
    m_errorText += message;
    return 1.0;
}

// An error met while reading a token: it counts, and the value at hand stays.
void CCalculator::LexError(const char* message)
{
    // The Note step makes a replay repeat the count and the text without touching the stack.
    Emit({Op::Note, 0, 0.0, nullptr, message});
    Error(message);
}

void CCalculator::Emit(const Step& step)
{
    // Once the recording is invalid, no further steps are stored; Record then clears the steps.
    if (m_recording && m_recording->valid)
        m_recording->steps.push_back(step);
}

// The evaluation took a path that a recording cannot replay.
void CCalculator::Unrecordable()
{
    if (m_recording)
        m_recording->valid = false;
}

// The binary operators; a zero divisor is the caller's to handle.
double CCalculator::Combine(int op, double left, double right)
{
    // Bitwise and logical operators act on truncated int32 values. For example, 5.9 & 3 is 5 & 3 =
    // 1.
    switch (op) {
    case T_PLUS: return left + right;
    case T_MINUS: return left - right;
    case T_MUL: return left * right;
    case T_DIV: return left / right;
    case T_POW: return std::pow(left, right);
    case T_BITAND: return Truncate(left) & Truncate(right);
    case T_BITOR: return Truncate(left) | Truncate(right);
    case T_XOR: return Truncate(left) ^ Truncate(right);
    case T_MOD:
    case T_IDIV: {
        const int32_t l = Truncate(left);
        const int32_t r = Truncate(right);
        // Modulo by -1 is 0, and division by -1 negates. Otherwise % keeps the sign of the left
        // operand: -7 mod 2 is -1.
        if (r == -1)  // INT32_MIN / -1 does not fit
            return op == T_MOD ? 0 : (l == INT32_MIN ? INT32_MIN : -l);
        return op == T_MOD ? l % r : l / r;
    }
    case T_AND: return (Truncate(left) != 0 && Truncate(right) != 0) ? 1.0 : 0.0;
    case T_OR: return (Truncate(left) != 0 || Truncate(right) != 0) ? 1.0 : 0.0;
    case T_SHL:
    case T_SHR: {
        // The count keeps its low five bits and the shift is done on uint32. For example, 1 << 33
        // is 2, and -1 >> 1 is 2147483647.
        const uint32_t l = uint32_t(Truncate(left));
        const uint32_t count = uint32_t(Truncate(right)) & 31u;
        return double(op == T_SHL ? uint32_t(l << count) : uint32_t(l >> count));
    }
    case T_EQ: return left == right ? 1.0 : 0.0;
    case T_NE: return left != right ? 1.0 : 0.0;
    case T_LT: return left < right ? 1.0 : 0.0;
    case T_GT: return left > right ? 1.0 : 0.0;
    case T_LE: return left <= right ? 1.0 : 0.0;
    // The remaining comparison, T_GE.
    default: return left >= right ? 1.0 : 0.0;
    }
}

// sin and cos take degrees, so sin(90) is 1. The default case is T_COS.
double CCalculator::ApplyFunction(int function, double value)
{
    switch (function) {
    case T_COMPLEMENT: return double(~Truncate(value));
    case T_NOT: return Truncate(value) == 0 ? 1.0 : 0.0;
    case T_LOG: return std::log10(value);
    case T_LN: return std::log(value);
    case T_SQRT: return std::sqrt(value);
    case T_INC: return value + 1.0;
    case T_DEC: return value - 1.0;
    case T_SIN: return std::sin(value * PI / 180.0);
    default: return std::cos(value * PI / 180.0);
    }
}

// m_end is capped because positions are int. Only one expression is parsed: it stops at the first
// token no rule continues, such as the T_END of ";", and whatever follows is not evaluated.
double CCalculator::Evaluate(const std::string& statement)
{
    m_line = statement;
    m_position = 0;
    m_end = int(std::min(m_line.size(), size_t(INT_MAX)));
    m_nErrors = 0;
    m_errorText.clear();
    m_depth = 0;
    m_aborted = false;
    NextToken();
    return Expression();
}

// All operators of this level share one precedence and group from the left; a comparison ends
// the expression, leaving the token after its right term to the caller.
double CCalculator::Expression()
{
    // All these operators share one precedence, so "1+2 mod 2" is (1+2) mod 2 = 1. The right side
    // of a comparison is a single Term: in "1==1+1", 1==1 gives 1 and "+1" is left unread.
    double value = Term();
    for (;;) {
        const int op = m_token;
        switch (op) {
        case T_PLUS:
        case T_MINUS:
        case T_BITAND:
        case T_BITOR:
        case T_XOR:
        case T_AND:
        case T_OR:
        case T_SHL:
        case T_SHR:
        case T_MOD:
        case T_IDIV: {
            NextToken();
            const double right = Term();
            // The divisor is tested after truncation, so "5 mod 0.5" reports "divide by 0". The
            // error value 1.0 ends the whole expression.
            if ((op == T_MOD || op == T_IDIV) && Truncate(right) == 0) {
                Unrecordable();
                return Error("divide by 0");
            }
            Emit({Op::Binary, op});
            value = Combine(op, value, right);
            break;
        }
        case T_EQ:
        case T_NE:
        case T_LT:
        case T_GT:
        case T_LE:
        case T_GE: {
            NextToken();
            const double right = Term();
            Emit({Op::Binary, op});
            return Combine(op, value, right);
        }
        default:
            return value;
        }
    }
}

// * and / bind tighter than Expression's operators: "2+3*4" is 14. Only an exact 0.0 divisor is
// refused.
double CCalculator::Term()
{
    double value = Power();
    while (m_token == T_MUL || m_token == T_DIV) {
        const int op = m_token;
        NextToken();
        const double right = Power();
        if (op == T_DIV && right == 0.0) {
            Unrecordable();
            return Error("divide by 0");
        }
        Emit({Op::Binary, op});
        value = Combine(op, value, right);
    }
    return value;
}

// pow binds tighter still and groups from the left: "2 pow 3 pow 2" is 64. Unary minus belongs to
// the Primary, so "-2 pow 2" is 4.
double CCalculator::Power()
{
    double value = Primary();
    while (m_token == T_POW) {
        NextToken();
        const double right = Primary();
        Emit({Op::Binary, T_POW});
        value = Combine(T_POW, value, right);
    }
    return value;
}

// Every nested construct passes through here, so the depth bound covers all recursion.
double CCalculator::Primary()
{
    // The guard decrements the depth on every return path, the early returns included.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_depth);
    // Moving to the end of the text makes every caller unwind without reading more tokens. Setting
    // m_aborted keeps "nesting too deep" the only counted error.
    if (m_depth > MAX_NESTING) {
        Unrecordable();
        Error("nesting too deep");
        m_aborted = true;
        m_position = m_end;
        m_token = T_EOT;
        return 1.0;
    }

    switch (m_token) {
    case T_NAME: {
        // The name is copied because NextToken overwrites m_name. Reading an unknown name creates
        // it with the value 0.
        const std::string name = m_name;
        double* variable = Variable(name);
        NextToken();
        // Assign parses the right side through Expression, so "a=b=3" sets both variables, from
        // the right.
        if (m_token == T_ASSIGN)
            return Assign(variable, name);
        Emit({Op::Load, 0, 0.0, variable});
        return *variable;
    }
    case T_NUMBER: {
        const double value = m_number;
        Emit({Op::Push, 0, value});
        NextToken();
        return value;
    }
    case T_MINUS: {
        NextToken();
        // Negate is emitted after the operand's steps, so the replay negates the top of the stack.
        const double value = -Primary();
        Emit({Op::Negate});
        return value;
    }
    case T_LPAREN: {
        NextToken();
        const double value = Expression();
        if (m_token != T_RPAREN) {
            // The value of the parenthesis is already on the replay stack; ErrorReplace swaps it
            // for the error value, matching what this path returns.
            Emit({Op::ErrorReplace, 0, 0.0, nullptr, ") expected"});
            return Error(") expected");
        }
        NextToken();
        return value;
    }
    case T_COMPLEMENT:
    case T_NOT:
    case T_LOG:
    case T_LN:
    case T_SQRT:
    case T_INC:
    case T_DEC:
    case T_SIN:
    case T_COS:
        return FunctionForm(Token(m_token));
    default:
        // No operand was pushed here, so the replay pushes the error value.
        Emit({Op::ErrorValue, 0, 0.0, nullptr, "primary expected"});
        return Error("primary expected");
    }
}

// The right side is evaluated, and its steps emitted, before the restriction is checked. A refused
// assignment stores nothing and emits no Store.
double CCalculator::Assign(double* variable, const std::string& name)
{
    NextToken();
    const double value = Expression();
    // An input statement carries a value from outside: it may set its own input and nothing else.
    if (m_restrictAssignment && name != m_assignable)
        return Error("assignment not allowed");
    *variable = value;
    Emit({Op::Store, 0, 0.0, variable});
    return value;
}

// A function word needs its parentheses: "sqrt(4)" is 2, while "sqrt 4" is a syntax error.
// Function is emitted after the argument's steps.
double CCalculator::FunctionForm(Token function)
{
    NextToken();
    if (m_token != T_LPAREN) {
        Emit({Op::ErrorValue, 0, 0.0, nullptr, "synthax error"});
        return Error("synthax error");
    }
    NextToken();
    const double value = Expression();
    if (m_token != T_RPAREN) {
        Emit({Op::ErrorReplace, 0, 0.0, nullptr, "synthax error"});
        return Error("synthax error");
    }
    NextToken();
    Emit({Op::Function, function});
    return ApplyFunction(function, value);
}

// ---- recorded expressions -------------------------------------------------------------------

double CCalculator::EvaluateExpression(int i)
{
    // A valid program is replayed; otherwise the text is parsed again and recorded afresh.
    return m_programs[size_t(i)].valid ? Replay(i) : Record(i);
}

// Evaluates expression i from its text and keeps its steps when they can be replayed.
double CCalculator::Record(int i)
{
    // When an unreplayable path invalidated the program, its steps are cleared, and the next call
    // records again.
    Program& program = m_programs[size_t(i)];
    program.steps.clear();
    program.valid = true;
    m_recording = &program;
    const double value = Evaluate(m_expressions[size_t(i)]);
    m_recording = nullptr;
    if (!program.valid)
        program.steps.clear();
    return value;
}

// Replays expression i's steps. A zero divisor would take the text another way: what the
// replay assigned is undone and the text is evaluated instead.
double CCalculator::Replay(int i)
{
    // Push and Load grow the stack; Binary pops its right operand and combines it with the new
    // top.
    m_nErrors = 0;
    m_errorText.clear();
    m_aborted = false;
    m_stack.clear();
    m_undo.clear();
    for (const Step& step : m_programs[size_t(i)].steps) {
        switch (step.op) {
        case Op::Push: m_stack.push_back(step.value); break;
        case Op::Load: m_stack.push_back(*step.variable); break;
        case Op::Store:
            m_undo.emplace_back(step.variable, *step.variable);
            *step.variable = m_stack.back();
            break;
        case Op::Negate: m_stack.back() = -m_stack.back(); break;
        case Op::Binary: {
            const double right = m_stack.back();
            m_stack.pop_back();
            // Stores are undone in reverse, so a variable stored twice gets back its value from
            // before the replay. The text is then evaluated without recording, and that reports
            // "divide by 0". The program stays valid.
            if ((step.token == T_DIV && right == 0.0)
                || ((step.token == T_MOD || step.token == T_IDIV) && Truncate(right) == 0)) {
                for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo)
                    *undo->first = undo->second;
                return Evaluate(m_expressions[size_t(i)]);
            }
            m_stack.back() = Combine(step.token, m_stack.back(), right);
            break;
        }
        case Op::Function: m_stack.back() = ApplyFunction(step.token, m_stack.back()); break;
        case Op::Note: Error(step.message); break;
        case Op::ErrorValue: m_stack.push_back(Error(step.message)); break;
        case Op::ErrorReplace: m_stack.back() = Error(step.message); break;
        }
    }
    return m_stack.back();
}

// ---- statements and expressions -------------------------------------------------------------

int CCalculator::EvaluateLine(const std::string& statement)
{
    // Only the statement's leading in<n> may be assigned. The evaluated value must also equal the
    // value written in the text: for "in3=2+1", the text reads 2 but the evaluation gives 3, so an
    // error is counted and 0 returned.
    m_restrictAssignment = true;
    m_assignable = LeadingInputName(statement);
    const double value = Evaluate(statement);
    m_restrictAssignment = false;
    if (m_nErrors != 0)
        return 0;
    int number = 0;
    double read = 0.0;
    if (!ScanInputStatement(statement, number, read) || read != value) {
        ++m_nErrors;
        return 0;
    }
    const std::string input = "in" + std::to_string(number);
    // The expressions the index lists for this input or for "time" are merged and re-evaluated;
    // the count of them is returned.
    if (number >= 0)
        return Reevaluate(m_index.Find(input), m_index.Find("time"));
    // The index knows in<n> with digits only.
    return Reevaluate([&input](const std::string& expression) {
        return expression.find(input) != std::string::npos || expression.find("time") != std::string::npos;
    });
}

int CCalculator::AddInput(const std::string& statement) { return EvaluateLine(statement); }

// The expression, output and program vectors grow together. The index is updated, the old program
// dropped, and the new text recorded at once so that its output is current. An empty text has
// output 0 and is never re-evaluated.
void CCalculator::SetExpression(int i, std::string statement)
{
    if (i < 0 || i >= MAX_EXPRESSIONS) {
        TRACE("Calculator: expression %d out of range\n", i);
        return;
    }
    if (i >= m_nExpressions) {
        m_expressions.resize(size_t(i) + 1);
        m_outputs.resize(size_t(i) + 1, 0.0);
        m_programs.resize(size_t(i) + 1);
        m_nExpressions = i + 1;
    }
    m_expressions[size_t(i)] = std::move(statement);
    const std::string& stored = m_expressions[size_t(i)];
    m_index.Set(i, stored);
    m_programs[size_t(i)] = Program{};
    m_outputs[size_t(i)] = stored.empty() ? 0.0 : Record(i);
}

void CCalculator::AddExpression(std::string statement)
{
    if (m_nExpressions >= MAX_EXPRESSIONS) {
        TRACE("Calculator: too many expressions\n");
        return;
    }
    SetExpression(m_nExpressions, std::move(statement));
}

// An index out of range gives 0.
double CCalculator::GetOutput(int i) const
{
    return i >= 0 && i < m_nExpressions ? m_outputs[size_t(i)] : 0.0;
}

const std::string& CCalculator::GetExpression(int i) const
{
    static const std::string none;
    return i >= 0 && i < m_nExpressions ? m_expressions[size_t(i)] : none;
}

// The predicate sees the text, so a substring test for "in1" also selects expressions naming
// "in12".
int CCalculator::Reevaluate(const std::function<bool(const std::string&)>& selects)
{
    int count = 0;
    for (int i = 0; i < m_nExpressions; ++i) {
        const std::string& expression = m_expressions[size_t(i)];
        if (expression.empty() || !selects(expression))
            continue;
        m_outputs[size_t(i)] = EvaluateExpression(i);
        ++count;
    }
    return count;
}

// Re-evaluates, in index order, the expressions of either list.
int CCalculator::Reevaluate(const std::vector<int>* selected, const std::vector<int>* also)
{
    // set_union needs both lists in ascending order; an index present in both is evaluated once.
    const std::vector<int>* order = selected ? selected : also;
    if (selected && also) {
        m_selection.clear();
        std::set_union(selected->begin(), selected->end(), also->begin(), also->end(), std::back_inserter(m_selection));
        order = &m_selection;
    }
    // With neither list there is nothing to evaluate, and 0 is returned.
    if (!order)
        return 0;
    for (int i : *order)
        m_outputs[size_t(i)] = EvaluateExpression(i);
    return int(order->size());
}

int CCalculator::ReevaluateNaming(const char* text)
{
    return Reevaluate(m_index.Find(text), nullptr);
}

// ---- beat and clock -------------------------------------------------------------------------

void CCalculator::SetInterval(unsigned milliseconds) { *m_interval = double(milliseconds); }

// With interval 0 (or not a number) the beat would become inf or NaN: it stays.
void CCalculator::BeatTick(unsigned elapsedMilliseconds)
{
    // The beat advances by the elapsed time in intervals. For example, an interval of 500 ms and
    // 250 ms elapsed adds 0.5.
    const double interval = *m_interval;
    if (interval == 0.0 || std::isnan(interval))
        return;
    *m_beat += double(elapsedMilliseconds) / interval;
    ReevaluateNaming("beat");
}

void CCalculator::ClockTick()
{
    // Only fields that changed trigger re-evaluation. At a minute rollover both sec and min
    // change, so an expression naming both is evaluated twice.
    const std::tm now = m_clock();
    const std::pair<const char*, int> fields[] = {
        {"sec", now.tm_sec}, {"min", now.tm_min},       {"hour", now.tm_hour},
        {"day", now.tm_mday}, {"month", now.tm_mon + 1}, {"year", now.tm_year + 1900},
    };
    for (const auto& [name, value] : fields) {
        double* variable = Variable(name);
        if (SameValue(*variable, double(value)))
            continue;
        *variable = double(value);
        ReevaluateNaming(name);
    }
}
