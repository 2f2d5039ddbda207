-- POST "/users/": the web pages' registration, a new account each request. Each thread numbers its own names
-- under the run's start time, so no two requests ask for the same username or e-mail address.
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end
local stamp, count = 0, 0
function init(args)
  stamp = os.time() % 100000
end
function request()
  count = count + 1
  local name = string.format("new%d-%d-%d", stamp, id, count)
  local body = string.format('{"username":"%s","email":"%s@example.org","password":"benchPassword1","name":"Church %s"}',
    name, name, name)
  return wrk.format("POST", "/users/", { ["Content-Type"] = "application/json" }, body)
end
