// Replaces the first occurrence of the search text in every link's markup. A rewritten link
// is still one link at the same index, so the walk goes on by index to the end.
const links = dom.elements('a');
const count = links.length;
let rewritten = 0;
for (let i = 0; i < count; ++i) {
    const link = dom.item(links, i);
    const markup = dom.outerHTML(link);
    const at = markup.indexOf(args.search);
    if (at < 0)
        continue;
    dom.setOuterHTML(link, markup.slice(0, at) + args.replacement + markup.slice(at + args.search.length));
    ++rewritten;
}
return rewritten;
