// Where the top document is, as it says itself, and whether it holds the sign-in form's
// password input.
return { href: String(document.location.href), passwd: dom.hasInputWithId(args.site.passwordId) };
