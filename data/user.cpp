#include "data/user.h"

#include "core/security/crypto.h"
#include "data/address.h"
#include "data/commerceSteps.h"
#include "data/session.h"

namespace {

using UserField = ClsRecordField<ClsUser>;

constexpr UserField s_userFields[] = {
    UserField::Id(),
    UserField::Text("username", &ClsUser::username).Flags(fieldEncrypted),
    // No address is longer (RFC 5321), and each sign-up compares its address with every account's.
    UserField::Text("email", &ClsUser::email).Flags(fieldEncrypted).AtMost(254),
    // A server never hands out a hash or a salt.
    UserField::Text("password", &ClsUser::password).Flags(fieldClientJsonOnly),
    UserField::Text("salt", &ClsUser::salt).Flags(fieldClientJsonOnly),
    // Longer than anyone's name; a search by name reads every account's.
    UserField::Text("name", &ClsUser::name).Flags(fieldEncrypted).AtMost(200),
    UserField::Reference("idAddress", &ClsUser::idAddress),
    UserField::Text("stripeID", &ClsUser::stripeID),
    UserField::Text("paddleID", &ClsUser::paddleID),
    UserField::Integer("maxClients", &ClsUser::maxClients),
};

constexpr char const* s_userCreate[] = {
    "CREATE TABLE Users (id INTEGER PRIMARY KEY,username TEXT NOT NULL,email TEXT NOT NULL,password TEXT NOT "
    "NULL,salt TEXT NOT NULL,name TEXT NOT NULL,idAddress INTEGER NULL,stripeID TEXT NOT NULL,paddleID TEXT NOT "
    "NULL,maxClients INTEGER NOT NULL,FOREIGN KEY(idAddress) REFERENCES Addresses(id))",
};

constexpr ClsSchemaStep s_userSchema[] = {
    { 0, 1, s_userCreate },
};

// The texts are enciphered on the server; decrypt() passes them through on a client.
constexpr ClsFilterRule s_userFilters[] = {
    { "id", "id = %s", ClsFilterValue::integer },
    { "username", "decrypt(username) LIKE %s", ClsFilterValue::contains },
    { "name", "decrypt(name) LIKE %s", ClsFilterValue::contains },
};

constexpr ClsRecordDescription<ClsUser> s_userDescription {
    .table = "Users",
    .fields = s_userFields,
    .schema = s_userSchema,
    .filters = s_userFilters,
};

bool IsUsernameByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

bool IsUsernameEnd(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

char const* BrokenRule(ClsUser const& user)
{
    char const* username = user.username;
    size_t length = user.username.Length();
    if (length == 0)
        return "Please enter a username";
    for (size_t i = 0; i < length; i++) {
        if (!IsUsernameByte(username[i]))
            return "Username may contain only lowercase letters, numbers, hyphens (-), or underscores (_)";
    }
    if (length < 3 || length > 26)
        return "Username must be between 3 and 26 characters long";
    if (!IsUsernameEnd(username[0]))
        return "The username must start with a lowercase letter or number.";
    if (!IsUsernameEnd(username[length - 1]))
        return "The username must end with a lowercase letter or number.";
    if (user.name.IsEmpty())
        return "Please enter a name";
    if (user.email.IsEmpty())
        return "Please enter an email address";
    if (user.email.Find("@") == ClsString::NotFound)
        return "Please enter a valid email address";
    if (user.email.Find(" ") != ClsString::NotFound)
        return "Please enter a valid email address without any spaces";
    if (user.password.IsEmpty())
        return "Please enter a password";
    if (user.password.Length() < 6)
        return "Please ensure password is at least 6 chararcters long";
    return nullptr;
}

// The id of the one user whose column (username or email) holds the text, 0 when none. On the server the
// column holds the enciphered text, which the same cipher gives for the same input.
long long UserIdWith(char const* column, ClsString const& text)
{
    if (text.IsEmpty())
        return 0;
    ClsString sql;
    sql.Format("SELECT id FROM Users WHERE %s = %s", column, ClsDataObjectBase::isServer() ? "encrypt(?)" : "?");
    ClsRecordset rows;
    long long id = 0;
    if (rows.Prepare(sql) && rows.Bind(0, text) && rows.GetNextRow(true))
        rows.GetColumn(0, id, true);
    return id;
}

// Whether another user than the one of that id has the address, in any letter case: mail systems treat
// "Anna@example.org" and "anna@example.org" as one mailbox, so two accounts on it would share their resets. The
// column holds the cipher's text, which differs with the case, so this reads every row's plain text; it runs
// only when an account is made or changed.
bool EmailTakenByAnother(ClsString const& email, long long id)
{
    ClsRecordset rows;
    return rows.Prepare("SELECT id FROM Users WHERE id <> ? AND lower(decrypt(email)) = lower(?) LIMIT 1")
        && rows.Bind(0, id, false) && rows.Bind(1, email) && rows.GetNextRow(true);
}

} // namespace

ClsRecordDescription<ClsUser> const& ClsUser::Description()
{
    return s_userDescription;
}

bool ClsUser::canChange()
{
    if (id != 0 && id == ClsSession::GetCurrentSession()->idUser)
        return true;
    return ClsDataObject::canChange();
}

bool ClsUser::Load(long long userId)
{
    return Table::LoadRow(userId, *this);
}

void ClsUser::ForgetAddressNotStored()
{
    ClsAddress address;
    if (idAddress != 0 && !ClsRecordTable<ClsAddress>::LoadRow(idAddress, address))
        idAddress = 0;
}

bool ClsUser::Validate() const
{
    char const* broken = BrokenRule(*this);
    if (!broken)
        return true;
    m_strError = broken;
    return false;
}

bool ClsUser::Insert()
{
    if (isServer() && !Validate())
        return false;
    if (!InsertInternal())
        return false;
    if (!isServer())
        return true;
    // Without a payment customer the account is still kept, only unwelcomed; the customer is made later.
    if (!CommerceSteps().processStripeCustomer(*this))
        return true;
    return CommerceSteps().welcome(*this);
}

bool ClsUser::InsertInternal()
{
    if (isServer()) {
        if (!SetPassword(password)) {
            m_strError = "Failed to insert user";
            return false;
        }
        maxClients = 3;
        if (GetUserIdWithUsername(username) != 0) {
            m_strError = "Username is already used";
            return false;
        }
        if (EmailTakenByAnother(email, 0)) {
            m_strError = "Email is already used";
            return false;
        }
    }
    if (!Table::InsertRow(*this)) {
        m_strError = "Failed to insert user";
        return false;
    }
    return true;
}

bool ClsUser::Update() const
{
    if (isServer() && (!Validate() || !NamesStayUnique()))
        return false;
    if (!UpdateInternal())
        return false;
    if (!isServer())
        return true;
    // The customer updates change no field of the user, only its error text.
    ClsUser& self = const_cast<ClsUser&>(*this);
    if (stripeID.HasContent() && !CommerceSteps().processStripeCustomer(self))
        return false;
    if (paddleID.HasContent() && !CommerceSteps().processPaddleCustomer(self))
        return false;
    return true;
}

bool ClsUser::UpdateInternal() const
{
    if (!Table::UpdateRow(*this)) {
        m_strError = "Failed to update user";
        return false;
    }
    return true;
}

bool ClsUser::FromJson(ClsJson const& json)
{
    // The allowance, the payment customers and the billing address are the server's to set: a request that
    // names them would raise its own allowance or claim another account's customer or address.
    ServerOwned const held { idAddress, stripeID, paddleID, maxClients };
    Table::FromJson(*this, json);
    if (isServer()) {
        idAddress = held.idAddress;
        stripeID = held.stripeID;
        paddleID = held.paddleID;
        maxClients = held.maxClients;
        // A request changes the account of whoever is signed in, never one it names.
        id = ClsSession::GetCurrentSession()->idUser;
        if (id == 0) {
            RetrieveJsonString(password, json.GetObject("password"));
            RetrieveJsonString(salt, json.GetObject("salt"));
        }
    }
    return true;
}

bool ClsUser::NamesStayUnique() const
{
    long long const named = GetUserIdWithUsername(username);
    if (named != 0 && named != id) {
        m_strError = "Username is already used";
        return false;
    }
    if (EmailTakenByAnother(email, id)) {
        m_strError = "Email is already used";
        return false;
    }
    return true;
}

bool ClsUser::ProcessFilterParameters(ClsList<ClsHttpParameter> const& parameters, ClsString& where)
{
    SqlAppendCondition(where, ClsSession::OwnUserScope());
    return Table::Filter(parameters, where);
}

bool ClsUser::SetPassword(ClsString const& plain)
{
    ClsString fresh = generateSalt();
    if (fresh.IsEmpty())
        return false;
    password = encryptPassword(plain, fresh);
    salt = fresh;
    return true;
}

ClsString ClsUser::generateSalt()
{
    char salt[65];
    if (!::generateSalt(salt))
        return ClsString();
    return ClsString(salt);
}

ClsString ClsUser::encryptPassword(ClsString const& password, ClsString const& salt)
{
    char digest[65];
    calculateSHA256(password + salt, digest);
    return ClsString(digest);
}

long long ClsUser::GetUserIdWithUsername(ClsString const& username)
{
    return UserIdWith("username", username);
}

long long ClsUser::GetUserIdWithEmail(ClsString const& email)
{
    return UserIdWith("email", email);
}

long long ClsUser::GetUserIdWithUsernamePassword(ClsString const& username, ClsString const& password, ClsString& error)
{
    if (username.IsEmpty()) {
        error = "Username cannot be blank";
        return 0;
    }
    char const* sql = isServer()
        ? "SELECT id, decrypt(username), decrypt(email), password, salt FROM Users WHERE username = encrypt(?)"
        : "SELECT id, username, email, password, salt FROM Users WHERE username = ?";
    ClsRecordset rows;
    if (!rows.Prepare(sql) || !rows.Bind(0, username)) {
        error = "Server error";
        return 0;
    }
    if (!rows.GetNextRow(true)) {
        error = "Username not found";
        return 0;
    }
    long long userId = 0;
    ClsString stored;
    ClsString salt;
    rows.GetColumn(0, userId, true);
    rows.GetColumn(3, stored);
    rows.GetColumn(4, salt);
    if (!equalConstantTime(encryptPassword(password, salt), stored)) {
        error = "Incorrect password";
        return 0;
    }
    return userId;
}

bool ClsUser::UpdateUserPasswordWithEmail(ClsString const& email, ClsString const& password)
{
    if (email.IsEmpty() || password.IsEmpty())
        return false;
    char const* sql = isServer() ? "SELECT id, salt FROM Users WHERE email = encrypt(?)"
                                 : "SELECT id, salt FROM Users WHERE email = ?";
    ClsRecordset rows;
    if (!rows.Prepare(sql) || !rows.Bind(0, email) || !rows.GetNextRow(true))
        return false;
    long long userId = 0;
    ClsString salt;
    rows.GetColumn(0, userId, true);
    rows.GetColumn(1, salt);
    rows.Close();
    ClsRecordset update;
    return update.Prepare("UPDATE Users SET password = ? WHERE id = ?")
        && update.Bind(0, encryptPassword(password, salt)) && update.Bind(1, userId, false) && update.Execute(true);
}

bool ClsUserSet::Load(ClsString const& where)
{
    if (!ClsDataObjectBase::isServer())
        return AddRows(where);
    return AddRows(SqlScoped(ClsSession::OwnUserScope(), where));
}

bool ClsUserSet::LoadAll(ClsString const& where)
{
    return AddRows(where);
}
