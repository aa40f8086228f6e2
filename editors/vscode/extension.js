// The vostrel extension: the grammar and the language configuration are
// declared in package.json; this starts the language server, vostrel-lsp,
// over standard input and output for every .src file.
const vscode = require("vscode");
const { LanguageClient, TransportKind } = require("vscode-languageclient/node");

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration("vostrel").get("server.path", "vostrel-lsp");
  const server = { command, transport: TransportKind.stdio };
  client = new LanguageClient(
    "vostrel",
    "vostrel",
    { run: server, debug: server },
    { documentSelector: [{ scheme: "file", language: "vostrel" }] },
  );
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
