// Derives, from the one link the user clicked, a rule for the links of its list: a selector of
// the list's items (the list's container, then the item's tag and classes) and one of the link
// inside each item. The rule describes markup, never addresses, so that the items the site
// adds later match it too. Every step between two elements is a child step: a descendant step
// would reach into the lists nested in an item (the replies of a comment).
const notFound = { ok: false, why: 'ссылка не найдена на странице' };

// The last parts of a class name that say what state an item is in, not what it is: a new or
// read item must match the rule all the same.
const stateWords = new Set(['active', 'selected', 'current', 'hover', 'focus', 'focused', 'new', 'unread', 'read',
    'seen', 'visited', 'viewed', 'odd', 'even', 'first', 'last', 'open', 'opened', 'closed', 'expanded', 'collapsed',
    'checked', 'highlight', 'highlighted', 'hidden', 'visible', 'disabled']);

// A name a build tool or a database made: a hash, or a record's number. It changes from build
// to build or from item to item.
function looksGenerated(name) {
    return /\d{3,}/.test(name)
        || name.split(/[-_]+/).some(part => part.length >= 4 && /[a-z]/i.test(part) && /\d.*\d/.test(part));
}

function isStableClass(name) {
    const lower = name.toLowerCase();
    // Modifiers (block--mod), state and script hooks (is-, has-, js-) vary between items.
    if (lower.includes('--') || /^(js|is|has)[-_]/.test(lower))
        return false;
    const parts = lower.split(/[-_]+/).filter(part => part !== '');
    if (parts.length === 0 || stateWords.has(parts[parts.length - 1]))
        return false;
    return !looksGenerated(lower);
}

function stableClasses(element) {
    return Array.from(element.classList).filter(isStableClass);
}

function positionAmongItsType(element) {
    let position = 1;
    for (let sibling = element.previousElementSibling; sibling; sibling = sibling.previousElementSibling) {
        if (sibling.localName === element.localName)
            position += 1;
    }
    return position;
}

function hasSiblingOfItsType(element) {
    return Array.from(element.parentElement.children).some(
        sibling => sibling !== element && sibling.localName === element.localName);
}

// One step of a path: an element's tag and stable classes, and its position among the elements
// of its tag where only that tells it apart.
function stepOf(element) {
    return { element: element, classes: stableClasses(element), position: 0 };
}

function simpleSelector(tag, classes, position) {
    return CSS.escape(tag) + classes.map(name => '.' + CSS.escape(name)).join('')
        + (position ? ':nth-of-type(' + position + ')' : '');
}

function pathSelector(steps) {
    return steps.map(step => simpleSelector(step.element.localName, step.classes, step.position)).join(' > ');
}

// Gives the steps positions, in the order given, until the path fits. Positions are taken only
// inside one item (the second cell of a row) or among the page's lists, never among the items
// themselves: the list grows at the top and shifts them all.
function positionUntilFits(steps, fits) {
    for (const step of steps) {
        if (fits())
            return;
        if (hasSiblingOfItsType(step.element))
            step.position = positionAmongItsType(step.element);
    }
}

// The links at the relative path inside an item; the empty path is the item itself.
function linksIn(item, relativePath) {
    const found = relativePath === '' ? [item] : Array.from(item.querySelectorAll(':scope > ' + relativePath));
    return found.filter(dom.leadsToPage);
}

// The clicked link's list if `item` were one of its items: the path from the item down to the
// link, the classes the items share, and the item's siblings alike in both.
function listAround(item, link) {
    const steps = [];
    for (let node = link; node !== item; node = node.parentElement)
        steps.unshift(stepOf(node));
    positionUntilFits(steps, () => linksIn(item, pathSelector(steps)).length === 1);
    const relativePath = pathSelector(steps);
    const holders = Array.from(item.parentElement.children).filter(
        sibling => sibling.localName === item.localName && linksIn(sibling, relativePath).length > 0);
    // A class of the clicked item that most items lack marks that one (a featured project);
    // one that most share marks the items, and keeps out what sits between them (an ad).
    const classes = stableClasses(item).filter(
        name => 2 * holders.filter(holder => holder.classList.contains(name)).length >= holders.length);
    const items = holders.filter(holder => classes.every(name => holder.classList.contains(name)));
    return { item: item, classes: classes, relativePath: relativePath, size: items.length };
}

function hasStableId(element) {
    const id = String(element.id);
    return id !== '' && !looksGenerated(id) && document.querySelectorAll('#' + CSS.escape(id)).length === 1;
}

// The list's container: by its own id, else a path of tags and classes from the nearest
// ancestor with an id, or from the body; positioned among its like siblings when another list
// of the same markup sits beside it.
function containerSelector(container) {
    const steps = [];
    let anchor = 'body';
    for (let node = container; node && node !== document.body; node = node.parentElement) {
        if (hasStableId(node)) {
            anchor = '#' + CSS.escape(String(node.id));
            break;
        }
        steps.unshift(stepOf(node));
    }
    const selector = () => [anchor].concat(steps.length ? [pathSelector(steps)] : []).join(' > ');
    positionUntilFits(steps.slice().reverse(), () => document.querySelectorAll(selector()).length === 1);
    return selector();
}

let wanted;
try {
    wanted = new URL(String(args.href), document.baseURI).href;
} catch (e) {
    return notFound;
}
let link = null;
if (typeof args.x === 'number' && typeof args.y === 'number') {
    const hit = document.elementFromPoint(args.x, args.y);
    const clicked = hit && hit.closest('a[href]');
    if (clicked && clicked.href === wanted)
        link = clicked;
}
if (!link)
    link = Array.from(dom.elements('a')).find(a => a.hasAttribute('href') && a.href === wanted) || null;
if (!link)
    return notFound;
if (!dom.leadsToPage(link))
    return { ok: false, why: 'ссылка не ведёт на другую страницу' };

// The nearest level with the most items wins: the cells of a table's row repeat too, but fewer
// times than its rows, and a list nested in an item repeats less than the items around it.
let best = null;
for (let node = link; node !== document.body && node.parentElement; node = node.parentElement) {
    const list = listAround(node, link);
    if (!best || list.size > best.size)
        best = list;
}
if (!best || best.size < 2)
    return { ok: false, why: 'ссылка не входит в список' };

const container = best.item.parentElement;
const item = containerSelector(container) + ' > ' + simpleSelector(best.item.localName, best.classes, 0);
const links = best.relativePath === '' ? item : item + ' > ' + best.relativePath;
const matched = Array.from(document.querySelectorAll(links)).filter(dom.leadsToPage);
if (!matched.includes(link) || matched.some(found => !container.contains(found)))
    return { ok: false, why: 'список не удалось отделить от остальной страницы' };
return {
    ok: true,
    rule: { item: item, links: links },
    count: matched.length,
    texts: matched.slice(0, 3).map(link => dom.textOf(link).trim()),
};
