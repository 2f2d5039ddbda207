-- POST "/sessions/": the sign-in form's request, a rotating set of accounts each from its own computer, with its
-- identity.
local accounts = {}
local next = 0
function init(args)
  for line in io.lines(args[1]) do
    local username, client, identity = line:match("(%S+) (%S+) (%S+)")
    accounts[#accounts + 1] = { username, client, identity }
  end
  -- The two threads start at different accounts, so they do not sign the same one in at once.
  next = math.random(#accounts)
end
function request()
  next = next % #accounts + 1
  local account = accounts[next]
  return wrk.format("POST", "/sessions/", { username = account[1], password = "benchPassword1",
    client = account[2], identity = account[3] })
end
