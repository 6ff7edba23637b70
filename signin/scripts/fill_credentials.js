// Types the login into every input with the site's login id up to the first input with its
// password id, and the password into that one unless args.typePassword is false; reports
// whether the password input was reached. The credentials go only to
// a document of the site: the check runs right before each write, inside this one script,
// so no navigation can come between the check and the write.
const onSite = () => dom.documentIsOnSite(args.site);
const inputs = dom.elements('input');
const count = inputs.length;
for (let i = 0; i < count; ++i) {
    const input = dom.item(inputs, i);
    const id = dom.id(input);
    if (id === args.site.loginId) {
        if (!onSite())
            return false;
        dom.focus(input);
        dom.typeValue(input, args.login);
    }
    if (id === args.site.passwordId) {
        if (!onSite())
            return false;
        if (args.typePassword !== false) {
            dom.focus(input);
            dom.typeValue(input, args.password);
        }
        return true;
    }
}
return false;
