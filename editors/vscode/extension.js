// The vostrel extension: the grammar, the language configuration and the
// debugger's launch configurations are declared in package.json; this
// starts the language server, vostrel-lsp, over standard input and output
// for every .src file, and the debug adapter, vostrel-dap, for every
// debugging session of type "vostrel".
const vscode = require("vscode");
const { LanguageClient, TransportKind } = require("vscode-languageclient/node");

let client;

// The adapter named by vostrel.debugger.path, as the server is by
// vostrel.server.path: a path, or a name looked up on PATH.
const adapterFactory = {
  createDebugAdapterDescriptor() {
    const command = vscode.workspace
      .getConfiguration("vostrel")
      .get("debugger.path", "vostrel-dap");
    return new vscode.DebugAdapterExecutable(command, ["--stdio"]);
  },
};

// F5 without a launch.json runs the open file with no arguments.
const configurationProvider = {
  resolveDebugConfiguration(folder, configuration) {
    if (!configuration.type && !configuration.request && !configuration.name) {
      const editor = vscode.window.activeTextEditor;
      if (editor && editor.document.languageId === "vostrel") {
        return {
          type: "vostrel",
          request: "launch",
          name: "Run the open file",
          program: "${file}",
          args: [],
        };
      }
    }
    return configuration;
  },
};

function activate(context) {
  context.subscriptions.push(
    vscode.debug.registerDebugAdapterDescriptorFactory("vostrel", adapterFactory),
    vscode.debug.registerDebugConfigurationProvider("vostrel", configurationProvider),
  );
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
