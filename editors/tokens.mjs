// The words and symbols of the vostrel language, written by gen_tokens from
// the token rows and the grammar.
export default {
  // every token of one fixed spelling, in row order
  fixed: ["begin", "end", "input", "output", "while", "do", "function", "main", "var", ">=", "<=", "!=", ">", "<", "=", "+", "-", "*", "(", ")", ";", ","],
  // reserved words, lower case only
  keywords: ["begin", "end", "input", "output", "while", "do", "function", "main", "var"],
  // the keywords that only statements hold
  control: ["while", "do"],
  // the operators of loop conditions
  comparisons: [">=", "<=", "!=", ">", "<"],
  // the operators of expressions
  arithmetic: ["+", "-", "*"],
  // what stands between a name and its new value
  assignment: ["="],
  // the other characters of the grammar
  punctuation: ["=", "(", ")", ";", ","],
  // what a loop condition compares with
  relations: [">=", "<=", "!=", ">", "<", "="],
};
