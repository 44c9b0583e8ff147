#pragma once
// The interpreter's arithmetic engine: named double variables, a numbered list of expressions
// (the outputs) and a recursive-descent evaluator for one text statement at a time. Expressions
// are evaluated again only when something their text names changes: an input, "beat", a field
// of the clock; an index kept as expressions change finds them. Each expression's first
// evaluation also records its steps, which later evaluations replay with the same results.
// Not safe for concurrent use: callers hold the interpreter's lock.

#include "CHashTable.h"
#include "ExpressionIndex.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

class CCalculator {
public:
    // Where the clock variables come from: the local time, broken down.
    using LocalTimeSource = std::function<std::tm()>;

    // Deeper nesting (parentheses, unary minus, function forms) is an error, so that hostile or
    // broken input cannot exhaust the stack.
    static constexpr int MAX_NESTING = 200;
    // More expressions or more variables than this are refused: the vectors and the table
    // would otherwise grow without bound on input from outside.
    static constexpr int MAX_EXPRESSIONS = 65536;
    static constexpr uint32_t MAX_VARIABLES = 100000;

    explicit CCalculator(LocalTimeSource clock = {});
    ~CCalculator();
    CCalculator(const CCalculator&) = delete;
    CCalculator& operator=(const CCalculator&) = delete;

    // An input statement in<n>=<text>: evaluates it and re-evaluates the expressions that name
    // in<n> (or "time"). Returns how many were re-evaluated; 0 on errors or when the statement is
    // not an input statement. Only in<n> itself may be assigned by it.
    int EvaluateLine(const std::string& statement);
    int AddInput(const std::string& statement);

    // Expression i (from 0); the vectors grow with empty expressions up to i. An empty statement
    // stores an empty expression with output 0 and evaluates nothing.
    void SetExpression(int i, std::string statement);
    void AddExpression(std::string statement);
    double GetOutput(int i) const;
    int GetExpressionCount() const { return m_nExpressions; }
    const std::string& GetExpression(int i) const;

    void SetInterval(unsigned milliseconds);
    void BeatTick(unsigned elapsedMilliseconds);
    void ClockTick();
    void SetClock(LocalTimeSource clock);

    // Evaluates one statement (its first expression) and returns its value; errors are counted
    // and stand in as 1.0.
    double Evaluate(const std::string& statement);
    int GetErrorCount() const { return m_nErrors; }
    const std::string& GetErrorText() const { return m_errorText; }
    // Toward zero into 32 bits, saturating: NaN is 0, values beyond the range are its ends.
    static int32_t Truncate(double value);

    // The variable's value; false when no statement has named it.
    bool GetVariable(const char* name, double& value) const;

private:
    enum Token : int {
        T_END, T_EOT, T_NUMBER, T_NAME,
        T_PLUS, T_MINUS, T_MUL, T_DIV, T_BITAND, T_BITOR, T_XOR, T_COMPLEMENT,
        T_LPAREN, T_RPAREN, T_ASSIGN,
        T_EQ, T_NE, T_LT, T_GT, T_LE, T_GE, T_SHL, T_SHR,
        T_AND, T_OR, T_NOT, T_POW, T_LOG, T_LN, T_SQRT, T_INC, T_DEC, T_SIN, T_COS, T_MOD, T_IDIV,
    };

    // The recorded form of an expression: the operations of its evaluation in order, on a stack
    // of values. It holds while the evaluation takes the same path, that is until a divisor is 0;
    // then the text is evaluated instead.
    enum class Op : uint8_t { Push, Load, Store, Negate, Binary, Function, Note, ErrorValue, ErrorReplace };
    struct Step {
        Op op;
        int token = 0;                // Binary: the operator; Function: the function
        double value = 0.0;           // Push
        double* variable = nullptr;   // Load, Store
        const char* message = nullptr;  // Note, ErrorValue, ErrorReplace
    };
    struct Program {
        std::vector<Step> steps;
        bool valid = false;
    };

    // Lexer.
    void NextToken();
    void LexError(const char* message);
    void ReadNumber();
    void ReadName(char first);
    bool Peek(char c);

    // Grammar, lowest level first.
    double Expression();
    double Term();
    double Power();
    double Primary();
    double FunctionForm(Token function);
    double Assign(double* variable, const std::string& name);

    double Error(const char* message);
    static double Combine(int op, double left, double right);
    static double ApplyFunction(int function, double value);
    void Emit(const Step& step);
    void Unrecordable();
    double EvaluateExpression(int i);
    double Record(int i);
    double Replay(int i);
    double* Variable(const std::string& name);
    double* BuiltIn(const char* name, double value);
    int Reevaluate(const std::function<bool(const std::string&)>& selects);
    int Reevaluate(const std::vector<int>* selected, const std::vector<int>* also);
    int ReevaluateNaming(const char* text);

    // Evaluation state.
    int m_nErrors = 0;
    int m_token = T_END;
    double m_number = 0.0;
    std::string m_name;
    std::string m_line;
    int m_position = 0;
    int m_end = 0;
    std::string m_errorText;
    int m_depth = 0;
    bool m_aborted = false;
    // While an input statement runs: the one name it may assign (empty: none).
    bool m_restrictAssignment = false;
    std::string m_assignable;

    std::vector<std::string> m_expressions;
    std::vector<double> m_outputs;
    int m_nExpressions = 0;
    std::vector<Program> m_programs;
    Program* m_recording = nullptr;
    ExpressionIndex m_index;
    std::vector<int> m_selection;
    std::vector<double> m_stack;
    std::vector<std::pair<double*, double>> m_undo;
    CHashTable<double*> m_variables;

    LocalTimeSource m_clock;
    double* m_beat = nullptr;
    double* m_interval = nullptr;
};
