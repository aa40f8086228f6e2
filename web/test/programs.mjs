// Random vostrel sources for comparing the module with the native program:
// programs built from the grammar, most of them then broken at one random
// point (a token dropped, doubled or replaced, an undeclared name, a byte
// outside the language, a source cut short, deep nesting, long names).
// A seed gives the same sources on every machine: the generator is a
// 32-bit xorshift, with no library randomness.
import path from "node:path";
import { pathToFileURL } from "node:url";

import { webBuild } from "./harness.mjs";

export function random(seed) {
  let state = seed >>> 0 || 1;
  const next = () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state;
  };
  return {
    below: (n) => (n <= 0 ? 0 : next() % n),
    chance: (percent) => next() % 100 < percent,
    pick(items) {
      return items[next() % items.length];
    },
  };
}

// The language's words as the build wrote them from the token rows.
const { default: tokens } = await import(pathToFileURL(path.join(webBuild, "tokens.mjs")));
const kRelations = tokens.relations;
const kOperators = tokens.arithmetic;
const kSpaces = [" ", " ", " ", "\n", "\t", "  \n    ", "\r\n"];
// Every fixed token, and texts near the language: a doubled '=', a '!'
// without its '=', names and numbers.
const kVocabulary = [...tokens.fixed, "==", "!", "x", "v0", "p0", "1", "0"];

function program(r) {
  const tokens = [];
  const emit = (...t) => tokens.push(...t);
  const functions = [];
  const count = r.chance(5) ? 0 : 1 + r.below(4);
  for (let i = 0; i < count; ++i) functions.push({ name: `f${i}`, arity: r.below(4) });
  const main = functions.length === 0 || r.chance(15) ? "m0" : r.pick(functions).name;
  emit("main", "function", "=", main, ";");
  const callable = [];
  for (const f of functions) {
    const params = Array.from({ length: f.arity }, (_, i) => `p${i}`);
    const vars = Array.from({ length: 1 + r.below(3) }, (_, i) => `v${i}`);
    const names = [...params, ...vars];
    callable.push(f);
    const leaf = () => (r.chance(70) ? r.pick(names) : String(r.below(1000)));
    const expression = (depth) => {
      const choice = depth === 0 ? 0 : r.below(10);
      if (choice < 4) return emit(leaf());
      if (choice < 7) {
        expression(depth - 1);
        emit(r.pick(kOperators));
        return expression(depth - 1);
      }
      if (choice < 8) {
        emit("(");
        expression(depth - 1);
        return emit(")");
      }
      const callee = r.pick(callable);
      emit(callee.name, "(");
      for (let i = 0; i < callee.arity; ++i) {
        if (i > 0) emit(",");
        emit(leaf());
      }
      emit(")");
    };
    const statement = (depth) => {
      if (depth > 0 && r.chance(20)) {
        emit("while", "(");
        expression(1);
        emit(r.pick(kRelations));
        expression(1);
        emit(")", "do", "begin");
        for (let i = 1 + r.below(3); i > 0; --i) {
          statement(depth - 1);
          emit(";");
        }
        return emit("end");
      }
      emit(r.pick(names), "=");
      expression(2);
    };
    emit("function", f.name, "(", "input");
    params.forEach((p, i) => (i > 0 ? emit(",", p) : emit(p)));
    emit(")", "begin", "var");
    vars.forEach((v, i) => (i > 0 ? emit(",", v) : emit(v)));
    emit(";");
    for (let i = 1 + r.below(4); i > 0; --i) {
      statement(2);
      emit(";");
    }
    emit("output", r.pick(vars), ";", "end");
  }
  return tokens;
}

function mutate(tokens, r) {
  const at = r.below(tokens.length);
  switch (r.below(9)) {
    case 0:
      tokens[at] = r.pick(kVocabulary);
      break;
    case 1:
      tokens.splice(at, 1);
      break;
    case 2:
      tokens.splice(at, 0, r.pick(kVocabulary));
      break;
    case 3:
      tokens.splice(at, 0, `u${r.below(10)}`); // an undeclared name
      break;
    case 4:
      tokens.splice(at, 0, String.fromCharCode(r.pick([0, 1, 35, 64, 126, 127, 200, 255])));
      break;
    case 5:
      tokens.length = at;
      break;
    case 6:
      tokens.splice(at, 0, "(".repeat(r.pick([10, 500, 9990])));
      break;
    case 7:
      tokens.splice(at, 0, `n${"a".repeat(100 + r.below(15))}`); // near the name limits
      break;
    default:
      for (let i = 0; i < tokens.length; ++i)
        if (/^v\d/.test(tokens[i]) && r.chance(30)) tokens[i] = `w${tokens[i].slice(1)}`;
  }
}

// The count-th source of the series that starts at seed, as bytes (a byte
// above 127 is one byte, as a file would hold it).
export function generatedSource(seed) {
  const r = random(seed * 2654435761 + 1);
  const tokens = program(r);
  if (!r.chance(30)) mutate(tokens, r);
  let text = "";
  for (const t of tokens) text += t + r.pick(kSpaces);
  return Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);
}
