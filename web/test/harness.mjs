// What the module tests and the benchmark share: where the builds are, the
// module loaded under node, and the native program run the same way, in a
// fresh working directory with the same file names and arguments.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { createTranslator, kSourceName, libraryInstance } from "../src/translator.js";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
// The web preset's build: the module, and the native build beside it.
export const webBuild = process.env.VOSTREL_WEB_BUILD ?? path.join(root, "build/web");
export const nativeVostrel = process.env.VOSTREL_NATIVE ?? path.join(webBuild, "host/vostrel");

export async function loadTranslator() {
  const { default: factory } = await import(pathToFileURL(path.join(webBuild, "vostrel.mjs")));
  const wasm = fs.readFileSync(path.join(webBuild, "vostrel.wasm"));
  return createTranslator({ factory, wasm });
}

// One instance of the module for the library's entries, as the page's
// workers keep one.
export async function loadInstance() {
  const { default: factory } = await import(pathToFileURL(path.join(webBuild, "vostrel.mjs")));
  const wasm = await WebAssembly.compile(fs.readFileSync(path.join(webBuild, "vostrel.wasm")));
  return libraryInstance({ factory, module: wasm });
}

// Runs the native program in a new directory holding `files`; returns what
// runProgram returns for the module.
export function runNative(args, files = {}, stdin = new Uint8Array(0)) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "vostrel-native-"));
  try {
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(work, name), bytes);
    const run = spawnSync(nativeVostrel, args, { cwd: work, input: stdin, maxBuffer: 1 << 28 });
    const output = path.join(work, "output.c");
    return {
      stdout: new Uint8Array(run.stdout),
      stderr: new Uint8Array(run.stderr),
      status: run.status,
      files: { "output.c": fs.existsSync(output) ? new Uint8Array(fs.readFileSync(output)) : null },
    };
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

export { kSourceName };
