// Live views of native lists and maps. A list or map member of a native type hands out one of these: it reads
// and writes the native container itself, so `data.towers.Add(t)` adds to the native list. A view made in C#
// (`new LiveList<T>()`, or a List<T> assigned where a live list is wanted) holds its own elements until it is
// handed to native code, which copies them.
//
// Walks go by index and read the count at every step, so a list changed during a walk neither throws nor
// skips what is still ahead.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Collections.ObjectModel;
using Garrison.Interop;

namespace Garrison {

    public sealed class LiveList<T> : NativeRecord, IList<T>, IList {
        // The elements of a list that native code has not given: null for a live view.
        internal List<T> detached;

        public LiveList() { detached = new List<T>(); }
        public LiveList(IEnumerable<T> items) { detached = new List<T>(items); }
        internal LiveList(Bare bare) : base(bare) {}

        public static implicit operator LiveList<T>(List<T> list) {
            return list == null ? null : new LiveList<T>(list);
        }

        bool Live { get { return detached == null; } }

        public int Count { get { return Live ? Native.List_Count(cell) : detached.Count; } }
        public bool IsReadOnly { get { return false; } }

        public T this[int index] {
            get {
                if (!Live) return detached[index];
                CheckIndex(index, Count);
                return (T)Native.List_Get(cell, index);
            }
            set {
                if (!Live) { detached[index] = value; return; }
                CheckIndex(index, Count);
                Native.List_Set(cell, index, value);
            }
        }

        static void CheckIndex(int index, int count) {
            if (index < 0 || index >= count) throw new ArgumentOutOfRangeException("index", index, "list index out of range");
        }

        public void Add(T item) {
            if (Live) Native.List_Insert(cell, Count, item);
            else detached.Add(item);
        }

        public void AddRange(IEnumerable<T> items) {
            foreach (T item in new List<T>(items)) Add(item);
        }

        public void Insert(int index, T item) {
            if (!Live) { detached.Insert(index, item); return; }
            if (index < 0 || index > Count) throw new ArgumentOutOfRangeException("index", index, "list index out of range");
            Native.List_Insert(cell, index, item);
        }

        public void RemoveAt(int index) {
            if (!Live) { detached.RemoveAt(index); return; }
            CheckIndex(index, Count);
            Native.List_RemoveAt(cell, index);
        }

        public bool Remove(T item) {
            int index = IndexOf(item);
            if (index < 0) return false;
            RemoveAt(index);
            return true;
        }

        public void Clear() {
            if (Live) Native.List_Clear(cell);
            else detached.Clear();
        }

        public int IndexOf(T item) {
            EqualityComparer<T> same = EqualityComparer<T>.Default;
            for (int i = 0; i < Count; i++)
                if (same.Equals(this[i], item)) return i;
            return -1;
        }

        public bool Contains(T item) { return IndexOf(item) >= 0; }

        public T Find(Predicate<T> match) {
            for (int i = 0; i < Count; i++) {
                T item = this[i];
                if (match(item)) return item;
            }
            return default(T);
        }

        public List<T> FindAll(Predicate<T> match) {
            List<T> found = new List<T>();
            for (int i = 0; i < Count; i++) {
                T item = this[i];
                if (match(item)) found.Add(item);
            }
            return found;
        }

        public int FindIndex(Predicate<T> match) {
            for (int i = 0; i < Count; i++)
                if (match(this[i])) return i;
            return -1;
        }

        public bool Exists(Predicate<T> match) { return FindIndex(match) >= 0; }

        public void ForEach(Action<T> action) {
            for (int i = 0; i < Count; i++) action(this[i]);
        }

        // Sorts a copy and writes it back, so that the comparison never sees the list half sorted.
        public void Sort(Comparison<T> comparison) {
            T[] items = ToArray();
            Array.Sort(items, comparison);
            for (int i = 0; i < items.Length; i++) this[i] = items[i];
        }

        public void Sort() { Sort(Comparer<T>.Default.Compare); }

        public T[] ToArray() {
            int count = Count;
            T[] items = new T[count];
            for (int i = 0; i < count; i++) items[i] = this[i];
            return items;
        }

        public List<T> ToList() { return new List<T>(ToArray()); }

        public void CopyTo(T[] array, int arrayIndex) { ToArray().CopyTo(array, arrayIndex); }

        public IEnumerator<T> GetEnumerator() {
            for (int i = 0; i < Count; i++) yield return this[i];
        }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

        // The untyped list, as the runtime's own collections and searches use it.
        object IList.this[int index] { get { return this[index]; } set { this[index] = (T)value; } }
        bool IList.IsFixedSize { get { return false; } }
        bool ICollection.IsSynchronized { get { return false; } }
        object ICollection.SyncRoot { get { return this; } }
        int IList.Add(object value) { Add((T)value); return Count - 1; }
        bool IList.Contains(object value) { return value is T && Contains((T)value); }
        int IList.IndexOf(object value) { return value is T ? IndexOf((T)value) : -1; }
        void IList.Insert(int index, object value) { Insert(index, (T)value); }
        void IList.Remove(object value) { if (value is T) Remove((T)value); }
        void ICollection.CopyTo(Array array, int index) { ToArray().CopyTo(array, index); }
    }

    // Enumerates in the native map's own order.
    public sealed class LiveMap<K, V> : NativeRecord, IDictionary<K, V> {
        internal Dictionary<K, V> detached;

        public LiveMap() { detached = new Dictionary<K, V>(); }
        public LiveMap(IDictionary<K, V> items) { detached = new Dictionary<K, V>(items); }
        internal LiveMap(Bare bare) : base(bare) {}

        public static implicit operator LiveMap<K, V>(Dictionary<K, V> map) {
            return map == null ? null : new LiveMap<K, V>(map);
        }

        bool Live { get { return detached == null; } }

        public int Count { get { return Live ? Native.Map_Count(cell) : detached.Count; } }
        public bool IsReadOnly { get { return false; } }

        public V this[K key] {
            get {
                V value;
                if (!TryGetValue(key, out value)) throw new KeyNotFoundException("the key " + key + " is not in the map");
                return value;
            }
            set {
                if (key == null) throw new ArgumentNullException("key");
                if (Live) Native.Map_Set(cell, key, value);
                else detached[key] = value;
            }
        }

        public bool TryGetValue(K key, out V value) {
            if (key == null) throw new ArgumentNullException("key");
            if (!Live) return detached.TryGetValue(key, out value);
            object found;
            if (Native.Map_TryGet(cell, key, out found)) {
                value = (V)found;
                return true;
            }
            value = default(V);
            return false;
        }

        public bool ContainsKey(K key) {
            V ignored;
            return TryGetValue(key, out ignored);
        }

        public void Add(K key, V value) {
            if (ContainsKey(key)) throw new ArgumentException("the key " + key + " is already in the map");
            this[key] = value;
        }

        public bool Remove(K key) {
            if (key == null) throw new ArgumentNullException("key");
            return Live ? Native.Map_Remove(cell, key) : detached.Remove(key);
        }

        public void Clear() {
            if (Live) Native.Map_Clear(cell);
            else detached.Clear();
        }

        // The keys as they are now, in the map's order.
        List<K> KeyList() {
            if (!Live) return new List<K>(detached.Keys);
            object[] keys = Native.Map_Keys(cell);
            List<K> list = new List<K>(keys.Length);
            foreach (object k in keys) list.Add((K)k);
            return list;
        }

        public ICollection<K> Keys { get { return new ReadOnlyCollection<K>(KeyList()); } }

        public ICollection<V> Values {
            get {
                List<V> values = new List<V>();
                foreach (KeyValuePair<K, V> entry in this) values.Add(entry.Value);
                return new ReadOnlyCollection<V>(values);
            }
        }

        // Over the keys present when the walk starts; an entry removed meanwhile is skipped.
        public IEnumerator<KeyValuePair<K, V>> GetEnumerator() {
            foreach (K key in KeyList()) {
                V value;
                if (TryGetValue(key, out value)) yield return new KeyValuePair<K, V>(key, value);
            }
        }

        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

        void ICollection<KeyValuePair<K, V>>.Add(KeyValuePair<K, V> item) { Add(item.Key, item.Value); }
        bool ICollection<KeyValuePair<K, V>>.Contains(KeyValuePair<K, V> item) {
            V value;
            return TryGetValue(item.Key, out value) && EqualityComparer<V>.Default.Equals(value, item.Value);
        }
        bool ICollection<KeyValuePair<K, V>>.Remove(KeyValuePair<K, V> item) {
            return ((ICollection<KeyValuePair<K, V>>)this).Contains(item) && Remove(item.Key);
        }
        void ICollection<KeyValuePair<K, V>>.CopyTo(KeyValuePair<K, V>[] array, int index) {
            new List<KeyValuePair<K, V>>(this).CopyTo(array, index);
        }
    }
}
