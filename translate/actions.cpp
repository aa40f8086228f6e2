// The translation proper: the action of each grammar rule. Actions check
// every identifier against the function being defined, fill the function
// table, and build the C text of expressions and statements bottom-up, each
// text in a fresh record of the pool.
//
// A rule's right side is only read. Every action that produces text takes a
// new record, so the texts it joins (its right side's records, identifier
// slots, number_text) never overlap the one it writes. Texts are measured
// before they are copied; one that does not fit its record is a translation
// limit, which stops the translation, instead of being cut, since a cut C
// text is a wrong program.
//
// Lists are right-recursive and reduced from their last item back to their
// first, so parameters, variables and statements reach the record in reverse
// source order, and a full list drops the first items of the source.
#include "translate/actions.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "diagnostics/located.h"
#include "diagnostics/report.h"
#include "translate/c_names.h"
#include "translate/function_table.h"
#include "translate/operators.h"
#include "translate/text_pool.h"
#include "translate/translation.h"

namespace {

using vostrel::Diagnostic;
using vostrel::DiagnosticKind;
using vostrel::quoted;
using vostrel::Severity;
using Kind = DiagnosticKind;

// Repair comments that the C text carries where the source was repaired.
constexpr std::string_view kAssignedRepair =
    "/*Undeclared ID used in assignment, declaration added by parser*/\n";
constexpr std::string_view kUsedRepair = "/*Undeclared ID used in assignment, declared by parser*/";
constexpr std::string_view kIsolatedRepair =
    "/*Isolated expression: must be evaluated in a statement*/\n";
constexpr std::string_view kDoubledRepair =
    "/*Invalid assignment using ==, corrected by parser*/\n";
constexpr std::string_view kUndeclaredCall = "0/*Undeclared function in function call*/";
constexpr const char* kUndeclaredOutput = "0/*output not defined, use 0*/";

// Symbol k of a rule of n symbols, on the value stack whose top entry is top.
const SemanticValue& symbol(const SemanticValue* top, int k, int n) {
  return top[k - n];
}

// The actions of one translation; each rule's action is one member.
struct Actions {
  Translation& t;

  int current() { return t.functions.current_function; }

  std::string current_name() { return quoted(t.functions.records[current()].name); }

  bool listening() const { return t.reporter.listening(); }

  // A repaired problem: the comment on standard output, and the located
  // warning with a note on what the repair did.
  static Diagnostic repair(Kind kind, const char* message, const SourceSpan& where,
                           std::string_view name, std::string note) {
    return Diagnostic{kind,  Severity::warning,          message, std::string(name),
                      where, {{std::move(note), where}}, {}};
  }

  void repaired(Kind kind, const char* message, const SourceSpan& where, std::string_view name,
                std::string note) {
    t.reporter.report(repair(kind, message, where, name, std::move(note)));
  }

  // A repaired name: with a note on a name in scope that it resembles.
  void repaired_name(Kind kind, const char* message, const SourceSpan& where, const char* name,
                     std::string note) {
    Diagnostic d = repair(kind, message, where, name, std::move(note));
    if (listening()) t.hints.similar_name(t.functions, current(), name, where, d);
    t.reporter.report(std::move(d));
  }

  // A problem the comments do not report but that C will: located only.
  void warn_only(Kind kind, const SourceSpan& where, std::string message, std::string_view name,
                 std::string note) {
    t.reporter.report(Diagnostic{kind,
                                 Severity::warning,
                                 std::move(message),
                                 std::string(name),
                                 where,
                                 {{std::move(note), where}},
                                 {}});
  }

  // A name that C treats as its own gives a program C rejects or misreads;
  // the library's functions and types clash with a function's name only.
  void check_c_name(const char* name, const SourceSpan& where, bool function = false) {
    if (!listening()) return;
    switch (c_name_kind(name)) {
      case CNameKind::none:
        return;
      case CNameKind::keyword:
        return warn_only(Kind::c_keyword, where, quoted(name) + " is a C keyword", name,
                         "C will reject the program");
      case CNameKind::wrapper_name:
        return warn_only(Kind::c_wrapper_name, where,
                         quoted(name) + " is a name the generated main uses", name,
                         "C will reject the program or call the wrong function");
      case CNameKind::library_macro:
        return warn_only(Kind::c_library_function, where, quoted(name) + " is a C macro", name,
                         "C will reject the program");
      case CNameKind::library_function:
        if (!function) return;
        return warn_only(Kind::c_library_function, where, quoted(name) + " is a C library function",
                         name, "C will reject the definition or call the library's");
      case CNameKind::library_name:
        if (!function) return;
        return warn_only(Kind::c_library_function, where,
                         quoted(name) + " is a name the C library declares", name,
                         "C will reject the definition");
      case CNameKind::builtin_function:
        if (!function) return;
        return warn_only(Kind::c_library_function, where, quoted(name) + " is a C library function",
                         name,
                         "the C compiler knows it as a built-in and warns about the definition");
    }
  }

  TextRecord* make_text(std::initializer_list<std::string_view> parts) {
    TextRecord* record = t.texts.take_or_stop(t.reporter);
    record->count = 0;
    if (!set_text(record, parts)) {
      t.reporter.fail(Kind::translation_limit,
                      vostrel::limit_message("text longer than ", kTextSize - 1, " bytes"));
      record->text[0] = '\0';
    }
    return record;
  }

  // An identifier that is neither parameter nor variable of the current
  // function is declared by its first use, so later uses find it, and reported.
  // Returns the comment that goes in front of the identifier: empty when it was
  // declared already. A full variable list leaves it undeclared.
  std::string_view repair_undeclared(const char* name, Kind kind, const char* message,
                                     std::string_view comment, const SourceSpan& where) {
    if (t.functions.lookup_name(current(), name) != NameKind::none) return {};
    t.made.repair = Repair::declared_variable;
    t.made.comment = comment;
    if (t.functions.add_var(current(), name)) {
      t.made.declared = true;
      repaired_name(kind, message, where, name,
                    quoted(name) + " declared as a variable of " + current_name());
      check_c_name(name, where);
    } else {
      repaired(kind, message, where, name,
               quoted(name) + " not declared: the variable list of " + current_name() + " is full");
    }
    return comment;
  }

  // Only variables are followed: parameters are set by the caller.
  void read_variable(const char* name, const SourceSpan& where) {
    if (listening() && t.functions.lookup_name(current(), name) == NameKind::variable)
      t.reads.read(name, where);
  }

  void assigned(const char* name, const SourceSpan& where) {
    if (listening()) t.reads.assign(name, where);
  }

  void report_reads_before_set() {
    for (const ReadBeforeSet::Finding& found : t.reads.findings()) {
      if (found.certain)
        t.reporter.report(Diagnostic{Kind::uninitialized,
                                     Severity::warning,
                                     quoted(found.name) + " is used uninitialized",
                                     found.name,
                                     found.where,
                                     {},
                                     {}});
      else
        warn_only(Kind::maybe_uninitialized, found.where,
                  quoted(found.name) + " may be used uninitialized", found.name,
                  "some path through a loop reaches it without an assignment");
    }
    t.reads.clear();
  }

  // The calls of this function made before its definition were repaired
  // as calls of an undeclared function; each is told where it is defined.
  void defined_here(const char* name, const SourceSpan& where) {
    t.hints.defined(t.functions.function_count - 1, where);
    for (const Hints::EarlyCall& call : t.hints.take_calls_of(name)) {
      t.reporter.report(Diagnostic{Kind::called_before_definition,
                                   Severity::note,
                                   Hints::defined_after(name, where),
                                   name,
                                   call.where,
                                   {},
                                   {}},
                        call.line_kept ? &call.line : nullptr);
    }
  }

  void set_main(const char* name, const SourceSpan& where) {
    t.set_main_name(name);
    t.main_name_span = where;
    t.main_name_line_kept = listening() && t.scanner.quote_line(where, t.main_name_line);
    t.identifiers.clear();
  }

  void end_function() { t.identifiers.clear(); }

  // Every declaration takes one record that nothing reads, so the pool's budget
  // counts functions as well as texts. A refused name leaves the earlier record
  // current, and the rest of this definition merges into it.
  TextRecord* begin_function(const char* name, const SourceSpan& where) {
    TextRecord* record = make_text({});
    t.reads.clear();
    if (t.functions.declare_function(name)) {
      check_c_name(name, where, true);
      if (listening()) defined_here(name, where);
      t.identifiers.clear();
      t.functions.make_last_current();
      t.made.declared = true;
      t.made.callee = current();
    } else {
      t.made.repair = Repair::function_merged;
      t.made.callee = t.functions.index_of(name);
      repaired(Kind::function_redeclared, "Cannot declare function, function name already used.",
               where, name,
               "the rest of this definition is merged into " + current_name() +
                   ", the function defined before it");
    }
    return record;
  }

  void set_output(const char* name, const SourceSpan& where) {
    if (t.functions.lookup_name(current(), name) != NameKind::none) {
      t.functions.set_output_text(current(), name);
      read_variable(name, where);
      if (listening()) report_reads_before_set();
      return;
    }
    t.made.repair = Repair::output_made_zero;
    t.made.comment = std::string_view(kUndeclaredOutput).substr(1);
    repaired_name(Kind::output_not_declared, "Output not declared", where, name,
                  "output replaced by 0");
    t.functions.set_output_text(current(), kUndeclaredOutput);
    if (listening()) report_reads_before_set();
  }

  void clear_params() { t.functions.clear_params(current()); }

  // A full list refuses the item; lists are reduced from their last item
  // back, so the items dropped are the first ones of the source.
  std::string dropped(std::string_view what, std::string_view name, int capacity) {
    return std::string(what) + " " + quoted(name) + " dropped: " + current_name() +
           " keeps the last " + std::to_string(capacity) + " of its list";
  }

  void add_parameter(const char* name, const SourceSpan& where) {
    if (listening() && t.functions.lookup_name(current(), name) == NameKind::parameter)
      warn_only(Kind::parameter_declared_twice, where,
                "parameter " + quoted(name) + " declared twice in " + current_name(), name,
                "C will reject the second declaration");
    if (!t.functions.add_param(current(), name)) {
      t.made.repair = Repair::dropped;
      repaired(Kind::too_many_parameters, "Max number of parameter reached", where, name,
               dropped("parameter", name, kMaxParams));
      return;
    }
    t.made.declared = true;
    check_c_name(name, where);
  }

  void add_variable(const char* name, const SourceSpan& where) {
    const NameKind kind = t.functions.lookup_name(current(), name);
    if (kind == NameKind::parameter) {
      t.made.repair = Repair::dropped;
      repaired(Kind::variable_is_parameter, "Var already defined in parameter", where, name,
               "variable not declared: " + quoted(name) + " is a parameter of " + current_name());
      return;
    }
    if (kind == NameKind::variable)
      warn_only(Kind::variable_declared_twice, where,
                "variable " + quoted(name) + " declared twice in " + current_name(), name,
                "C will reject the second declaration");
    if (!t.functions.add_var(current(), name)) {
      t.made.repair = Repair::dropped;
      repaired(Kind::too_many_variables, "Max number of var reached", where, name,
               dropped("variable", name, kMaxVars));
      return;
    }
    t.made.declared = true;
    check_c_name(name, where);
  }

  void add_top_statement(const TextRecord* statement, const SourceSpan& where) {
    if (!t.functions.add_statement(current(), statement->text)) {
      t.made.repair = Repair::dropped;
      repaired(Kind::too_many_statements, "Max number of statement reached", where, {},
               "statement dropped: " + current_name() + " keeps the last " +
                   std::to_string(kMaxStatements) + " statements of its list");
    }
  }

  TextRecord* copy_text(const TextRecord* part) { return make_text({part->text}); }

  TextRecord* assignment(const char* name, const TextRecord* value, const SourceSpan& where) {
    std::string_view repair =
        repair_undeclared(name, Kind::undeclared_in_assignment, "Undeclared ID used in assignment",
                          kAssignedRepair, where);
    assigned(name, where);
    return make_text({repair, name, " = ", value->text});
  }

  // The expression goes into a comment; a comment inside it would end that
  // comment early.
  TextRecord* isolated_expression(const TextRecord* expr, const SourceSpan& where) {
    t.made.repair = Repair::commented_out;
    t.made.comment = kIsolatedRepair;
    repaired(Kind::isolated_expression, "Isolated expression", where, {},
             "expression commented out");
    if (listening() && std::string_view(expr->text).find("/*") != std::string_view::npos)
      warn_only(Kind::comment_in_isolated_expression, where,
                "isolated expression holds a repair comment", {},
                "the comment around it ends early and C will reject the rest");
    return make_text({kIsolatedRepair, "/*", expr->text, "*/"});
  }

  // The assigned identifier is taken as written: it is neither looked up nor
  // declared.
  TextRecord* doubled_assignment(const char* name, const TextRecord* value,
                                 const SourceSpan& where) {
    t.made.repair = Repair::doubled_assignment;
    t.made.comment = kDoubledRepair;
    repaired(Kind::invalid_assignment, "Invalid assignment", where, name, "'==' read as '='");
    if (listening() && t.functions.lookup_name(current(), name) == NameKind::none)
      warn_only(Kind::doubled_assignment_undeclared, where,
                quoted(name) + " assigned with '==' stays undeclared", name,
                "C will reject the undeclared name");
    assigned(name, where);
    return make_text({kDoubledRepair, name, "=", value->text});
  }

  TextRecord* operation(const TextRecord* left, std::string_view op, const TextRecord* right) {
    return make_text({left->text, op, right->text});
  }

  TextRecord* parenthesized(const TextRecord* expr) { return make_text({"(", expr->text, ")"}); }

  TextRecord* identifier_expr(const char* name, const SourceSpan& where) {
    std::string_view repair =
        repair_undeclared(name, Kind::undeclared_in_expression, "Undeclared ID used in expression",
                          kUsedRepair, where);
    read_variable(name, where);
    return make_text({repair, name});
  }

  TextRecord* number_expr(int32_t value) { return make_text({t.texts.decimal_text(value)}); }

  // A call matches a function already declared with as many parameters as it
  // has arguments; any other call becomes 0, and its argument text is dropped.
  TextRecord* call(const char* name, const TextRecord* args, const SourceSpan& where) {
    t.made.callee = t.functions.find_function(name, args->count);
    if (t.made.callee < 0) {
      t.made.repair = Repair::call_made_zero;
      t.made.comment = kUndeclaredCall.substr(1);  // after its "0"
      Diagnostic d = repair(Kind::undeclared_function, "Undeclared function in function call",
                            where, name, "call replaced by 0");
      if (listening()) {
        std::string line;
        const bool kept = t.scanner.quote_line(where, line);
        t.hints.unmatched_call(t.functions, name, args->count, where, kept ? &line : nullptr, d);
      }
      t.reporter.report(std::move(d));
      return make_text({kUndeclaredCall});
    }
    return make_text({name, "(", args->text, ")"});
  }

  TextRecord* argument_part(const TextRecord* args) {
    TextRecord* record = copy_text(args);
    record->count = args->count;
    return record;
  }

  TextRecord* no_arguments() { return make_text({}); }

  // One argument, in front of the arguments that follow it (nullptr for the
  // last one).
  TextRecord* argument(std::string_view repair, const char* text, const TextRecord* rest) {
    TextRecord* record =
        rest == nullptr ? make_text({repair, text}) : make_text({repair, text, ", ", rest->text});
    record->count = rest == nullptr ? 1 : rest->count + 1;
    return record;
  }

  TextRecord* number_argument(int32_t value, const TextRecord* rest) {
    return argument({}, t.texts.decimal_text(value), rest);
  }

  TextRecord* identifier_argument(const char* name, const TextRecord* rest,
                                  const SourceSpan& where) {
    std::string_view repair = repair_undeclared(
        name, Kind::undeclared_in_call, "Undeclared ID used in function call", kUsedRepair, where);
    read_variable(name, where);
    return argument(repair, name, rest);
  }

  TextRecord* while_statement(const TextRecord* left, const TextRecord* relop,
                              const TextRecord* right, const TextRecord* body) {
    return make_text(
        {"while (", left->text, relop->text, right->text, ")\n{\n", body->text, "}\n"});
  }

  // Every statement of a loop body, an inner loop included, ends with ";\n".
  TextRecord* loop_statement(const TextRecord* statement, const TextRecord* rest) {
    return make_text({statement->text, ";\n", rest == nullptr ? "" : rest->text});
  }
};

}  // namespace

// Symbol k of the right side; symbol 3 of a list rule is the rest of the
// list, absent (nullptr) when the rule has fewer symbols.
void run_action(Translation& t, Action action, Operator op, int n, const SemanticValue* top,
                const SourceSpan* spans, SemanticValue* result) {
  Actions a{t};
  t.made = ActionRecord{};
  auto value = [top, n](int k) -> const SemanticValue& { return symbol(top, k, n); };
  auto at = [spans, n](int k) -> const SourceSpan& { return spans[k - n]; };
  auto rest = [&value, n]() -> const TextRecord* { return n >= 3 ? value(3).text : nullptr; };
  switch (action) {
    case Action::none:
      break;
    case Action::set_main:
      a.set_main(top[-1].id, spans[-1]);
      break;
    case Action::end_function:
      a.end_function();
      break;
    case Action::begin_function:
      result->text = a.begin_function(top[0].id, spans[0]);
      break;
    case Action::set_output:
      a.set_output(top[-1].id, spans[-1]);
      break;
    case Action::clear_params:
      a.clear_params();
      break;
    case Action::add_parameter:
      a.add_parameter(value(1).id, at(1));
      break;
    case Action::add_variable:
      a.add_variable(value(1).id, at(1));
      break;
    case Action::add_statement:
      a.add_top_statement(value(1).text, at(1));
      break;
    case Action::copy_text:
      result->text = a.copy_text(value(1).text);
      break;
    case Action::assignment:
      result->text = a.assignment(value(1).id, value(3).text, at(1));
      break;
    case Action::isolated_expression:
      result->text = a.isolated_expression(value(1).text, at(1));
      break;
    case Action::doubled_assignment:
      result->text = a.doubled_assignment(value(1).id, value(4).text, at(1));
      break;
    case Action::arithmetic:
      result->text = a.operation(value(1).text, c_text(op), value(3).text);
      break;
    case Action::parenthesize:
      result->text = a.parenthesized(value(2).text);
      break;
    case Action::identifier:
      result->text = a.identifier_expr(value(1).id, at(1));
      break;
    case Action::number:
      result->text = a.number_expr(value(1).num);
      break;
    case Action::call:
      result->text = a.call(value(1).id, value(3).text, at(1));
      break;
    case Action::argument_part:
      result->text = a.argument_part(value(1).text);
      break;
    case Action::no_arguments:
      result->text = a.no_arguments();
      break;
    case Action::number_argument:
      result->text = a.number_argument(value(1).num, rest());
      break;
    case Action::identifier_argument:
      result->text = a.identifier_argument(value(1).id, rest(), at(1));
      break;
    case Action::while_statement:
      if (a.listening()) t.reads.loop(join(at(1), at(10)), at(8));
      result->text = a.while_statement(value(3).text, value(4).text, value(5).text, value(9).text);
      break;
    case Action::greater_or_equal:
      result->text = a.make_text({c_text(Relation::greater_or_equal)});
      break;
    case Action::less_or_equal:
      result->text = a.make_text({c_text(Relation::less_or_equal)});
      break;
    case Action::not_equal:
      result->text = a.make_text({c_text(Relation::not_equal)});
      break;
    case Action::greater:
      result->text = a.make_text({c_text(Relation::greater)});
      break;
    case Action::less:
      result->text = a.make_text({c_text(Relation::less)});
      break;
    case Action::equal:
      result->text = a.make_text({c_text(Relation::equal)});
      break;
    case Action::loop_statement:
      result->text = a.loop_statement(value(1).text, rest());
      break;
  }
}

void check_program(Translation& t) {
  if (!t.reporter.listening() || t.functions.is_declared(t.main_name)) return;
  const SourceSpan& where = t.main_name_span;
  t.reporter.report(Diagnostic{Kind::main_never_defined,
                               Severity::warning,
                               "main function " + quoted(t.main_name) + " is never defined",
                               t.main_name,
                               where,
                               {{"the generated main will do nothing", where}},
                               {}},
                    t.main_name_line_kept ? &t.main_name_line : nullptr);
}
