-- Debian's Neovim as the editor: the README's lines in init.lua start
-- vostrel-lsp for a file with a mistake when it opens, and the test reads
-- the marks, jumps to a definition, renames a variable and formats the file,
-- as a user would. Run by neovim_test.sh; any failure ends Neovim with
-- status 1.
local file = os.getenv("VOSTREL_FILE")

local function fail(message)
  io.stderr:write("neovim test: " .. message .. "\n")
  vim.cmd("cquit 1")
end

local function check(condition, message)
  if not condition then fail(message) end
end

local function lines()
  return table.concat(vim.api.nvim_buf_get_lines(0, 0, -1, false), "\n")
end

vim.cmd("edit " .. file)
local buffer = vim.api.nvim_get_current_buf()
check(vim.bo[buffer].filetype == "vostrel", "the file type is '" .. vim.bo[buffer].filetype .. "'")

-- The client that init.lua started and attached to the buffer.
local function attached()
  for _, candidate in ipairs((vim.lsp.get_clients or vim.lsp.get_active_clients)()) do
    if candidate.name == "vostrel" and vim.lsp.buf_is_attached(buffer, candidate.id) then
      return candidate
    end
  end
end
check(vim.wait(10000, function() return attached() ~= nil end, 50),
      "init.lua started no vostrel-lsp for the buffer")
local client = attached().id

-- The marks: two warnings at the undeclared name, with the translator's
-- words: it is declared for the user, and nothing sets it before the read.
check(vim.wait(10000, function() return #vim.diagnostic.get(buffer) > 0 end, 50),
      "no diagnostics arrived")
local marks = vim.diagnostic.get(buffer)
check(#marks == 2, "expected two marks, got " .. #marks)
local said = {}
for _, mark in ipairs(marks) do
  check(mark.lnum == 6 and mark.col == 6, "a mark is at " .. mark.lnum .. ":" .. mark.col)
  check(mark.severity == vim.diagnostic.severity.WARN, "a mark is no warning")
  check(mark.source == "vostrel", "a mark's source is " .. tostring(mark.source))
  said[mark.message] = true
end
check(said["Undeclared ID used in expression: 'y'"], "no mark says 'y' is undeclared")
check(said["'y' is used uninitialized"], "no mark says 'y' is used uninitialized")

-- A jump from a use of "a" to the parameter that declares it.
vim.api.nvim_win_set_cursor(0, { 7, 2 })
vim.lsp.buf.definition()
check(vim.wait(10000, function()
  local at = vim.api.nvim_win_get_cursor(0)
  return at[1] == 3 and at[2] == 19
end, 50), "the jump went to " .. vim.inspect(vim.api.nvim_win_get_cursor(0)))

-- A rename of the variable "x" everywhere in its function.
vim.api.nvim_win_set_cursor(0, { 6, 5 })
vim.lsp.buf.rename("total")
check(vim.wait(10000, function() return not lines():find("x") end, 50), "x is still there:\n" .. lines())

-- Formatting: the canonical layout.
if vim.lsp.buf.format then
  vim.lsp.buf.format({ async = false, timeout_ms = 10000 })
else
  vim.lsp.buf.formatting_sync(nil, 10000)
end
local want = table.concat({
  "main function = f;",
  "",
  "function f ( input a )",
  "begin",
  "  var total;",
  "  total = a + y;",
  "  output total;",
  "end",
}, "\n")
check(lines() == want, "formatted as:\n" .. lines())

-- A second file of the language goes to the same server.
vim.cmd("hide edit " .. vim.fn.fnamemodify(file, ":h") .. "/second.src")
local second = vim.api.nvim_get_current_buf()
check(vim.wait(10000, function() return vim.lsp.buf_is_attached(second, client) end, 50),
      "a second file is not attached to the first one's server")

vim.lsp.stop_client(client)
vim.cmd("qall!")
