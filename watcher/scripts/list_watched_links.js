// Lists what a check of a watched list needs to know of the document: its address, whether it
// holds the sign-in form's password input, how many links the list's rule matches (-1 when the
// rule is no selector), and those links in document order, each address once, with the text of
// the item around it, where the words filter reads a project's title and summary together.
const contextLength = 600;

const answer = { href: String(document.location.href), passwd: dom.hasInputWithId(args.site.passwordId) };
let found;
try {
    // Both selectors are tried here, so that a broken item selector is told apart from a list
    // that is empty today.
    document.querySelectorAll(args.rule.item);
    found = Array.from(document.querySelectorAll(args.rule.links)).filter(dom.leadsToPage);
} catch (e) {
    return Object.assign(answer, { matched: -1, links: [] });
}
const links = [];
const listed = new Set();
for (const link of found) {
    const href = String(link.href);
    if (listed.has(href))
        continue;
    listed.add(href);
    const item = link.closest(args.rule.item) || link;
    // Cut by code points, so that no half of a character is left at the end.
    const context = Array.from(dom.textOf(item).replace(/\s+/g, ' ').trim()).slice(0, contextLength).join('');
    links.push({ href: href, text: dom.textOf(link).trim(), context: context });
}
return Object.assign(answer, { matched: found.length, links: links });
