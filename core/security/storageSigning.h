// Request signing for the cloud storage service that can serve content (signature version 2 of its REST
// interface): a presigned query string for a GET, or the "Authorization" header of any request. The secret
// key is always the caller's.
#pragma once

#include "core/base/httpParameter.h"
#include "core/base/list.h"
#include "core/base/string2.h"

// A GET of bucket/object valid for an hour: path receives the object name as given, and "AWSAccessKeyId",
// "Expires" and "Signature" are appended to parameters in that order (the request printer encodes them).
// False only when the signature cannot be computed.
bool secureURL(ClsString const& accessKeyId, char const* secretKey, ClsString const& bucket, ClsString const& object,
    ClsString& path, ClsList<ClsHttpParameter>& parameters);
// The value of the "Authorization" header, "AWS <accessKeyId>:<signature>". The object begins with "/";
// amzHeaders are the canonical x-amz- headers, each ending in "\n". Empty when the signature cannot be computed.
ClsString secureURL2(ClsString const& accessKeyId, char const* secretKey, ClsString const& method,
    ClsString const& contentMD5, ClsString const& contentType, ClsString const& date, ClsString const& amzHeaders,
    ClsString const& bucket, ClsString const& object);
